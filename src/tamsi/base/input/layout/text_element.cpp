/*
 * Takes a text input through the three steps of a frame: request_layout asks for its height,
 * prepaint wraps and lays out the rows at the width granted, and paint draws what prepaint left in
 * `frame_`. The steps must run in that order, since paint dereferences `frame_` and prepaint
 * compares its row count with `rows_requested_`. The extras object is called along the way to add
 * its own interaction, tokens and mouse listeners.
 */
#include "tamsi/base/input/layout/text_element.h"

#include "platform/layout/layout_style.h"
#include "platform/window/context.h"
#include "tamsi/base/input/features/definitions.h"
#include "tamsi/base/input/layout/frame_layout.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

namespace {

/// Rounded up to device pixels, so that the rows are sure to fit.
float height_of_rows(size_t rows, float line_height, float scale_factor) {
    // Three rows of 20.3 at a scale of 2 make 121.8 device pixels, rounded up to 122, so 61 is
    // returned rather than 60.9.
    return std::ceil(line_height * float(rows) * scale_factor) / scale_factor;
}

/// Wraps an auto-growing input at the width that layout offers it, and asks for the rows that come of that.
MeasureFunction measure_rows(Entity<InputBaseState> input, Context& context) {
    const TextStyle& style = context.text_style();
    // Kept by value and applied again around the wrapping, as layout calls the closure later, when
    // another text style may be in force.
    const TextStyleRefinement font{.font_family = style.font_family,
                                   .font_features = style.font_features,
                                   .font_fallbacks = style.font_fallbacks,
                                   .font_size = style.font_size,
                                   .font_weight = style.font_weight,
                                   .font_style = style.font_style};
    return [input, font, line_height = context.line_height(), &context](const MeasureRequest& request) {
        const auto width = request.available.width.definite();
        // Without a definite width nothing is wrapped: the rows counted last set the height, and
        // the width is reported as zero.
        if (width)
            context.with_text_style(font, [&] { input.update(prepare_rows, *width, context); });
        return Measurement(width.value_or(0),
                           height_of_rows(input->layout_mode.rows(), line_height, context.scale_factor()));
    };
}

}  // namespace

FrameInteraction FrameExtras::begin_frame(InputBaseState& state, Context&) {
    return {.has_selection_focus = state.is_focused()};
}

TextElement::TextElement(Entity<InputBaseState> state, std::unique_ptr<FrameExtras> extras)
    : state_(std::move(state)), extras_(std::move(extras)) {}

TextElement::TextElement(TextElement&&) noexcept = default;
TextElement::~TextElement() = default;

LayoutId TextElement::request_layout(Context& context) {
    LayoutStyle style{.size = {full_length, context.line_height()}};
    if (!state_->is_multi_line())
        return context.request_layout(style);

    // Remembered so that prepaint can tell whether the height asked for still fits the text.
    rows_requested_ = state_->layout_mode.rows();
    style.size.height = full_length;
    style.flex_grow = 1;
    style.min_size.height = height_of_rows(rows_requested_, context.line_height(), context.scale_factor());
    if (state_->layout_mode.auto_grow() && state_->settings.soft_wrap)
        return context.request_measured_layout(style, measure_rows(state_, context));
    return context.request_layout(style);
}

void TextElement::prepaint(Bounds bounds, Context& context) {
    frame_ = std::make_unique<PrepaintState>();
    frame_->element_hitbox = context.insert_hitbox(bounds);
    LastLayout layout = state_.update([&](InputBaseState& state) {
        frame_->interaction = extras_->begin_frame(state, context);
        return prepare_rows(state, bounds.width(), context);
    });

    std::optional<float> token_line_width;
    if (!state_->is_code_editor()) {
        const InputDisplay& display = state_->display();
        // A scroll waiting for this frame decides which lines are measured, as the current offset
        // is about to be replaced.
        const double scroll_y = display.scroll.pending_scroll.value_or(display.scroll.offset()).y;
        const auto lines = calculate_visible_range(display.display_map, layout, bounds.height(), scroll_y);
        token_line_width = extras_->measure_tokens({lines.front().start, lines.back().bytes().end},
                                                   effective_wrap_width(layout), context);
    }

    state_.update([&](InputBaseState& state) {
        // The layout is moved away here, so the token width had to be taken from it before.
        FrameLayout(state, std::move(layout), bounds, *frame_, context).run(token_line_width, *extras_);
        state.layout_mode.update_auto_grow(state.display().display_map.wrapper().row_count());
        // An input that asked for three rows and now wraps to four has this frame's height already
        // fixed, so it notifies in order to be laid out again.
        if (state.layout_mode.rows() != rows_requested_)
            state.notify();
    });
    frame_->hover_definition_hitbox = hover_definition_hitbox(*state_, context);
    state_.update([&](InputBaseState& state) { prepaint_gutter(state, *frame_, context); });
    extras_->prepaint_tokens(context);
}

void TextElement::paint(Bounds, Context& context) {
    // Needs `last_bounds` to be set by now, as it is dereferenced unchecked.
    context.handle_input(state_->focus_handle(), state_, *state_->display().last_bounds);
    paint_input(*state_, *frame_, *extras_, context);
    extras_->add_mouse_listeners(frame_->element_hitbox, context);
}

}  // namespace quorbin::tamsi::base::input
