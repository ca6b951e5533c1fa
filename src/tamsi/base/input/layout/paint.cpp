/*
 * Paints one frame of a text input from what layout and prepaint have left in the display state
 * and the frame. The order of the calls is the stacking order: bands across the whole input, then
 * backgrounds, outlines, text, completion, placeholders and carets within the text area, and last
 * the gutter. Little is measured here, so the last layout and bounds must be set before painting
 * begins. Blinking carets are handed to the context as a callback that outlives the painter and so
 * owns what it needs.
 */
#include "platform/paint/scene.h"
#include "platform/window/context.h"
#include "support/bidi.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/layout/prepaint_state.h"
#include "tamsi/base/input/state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorbin::tamsi::base::input {

namespace {

constexpr float guide_opacity = 0.85F;
constexpr float active_guide_opacity = 0.6F;
/// How far the backing of an inline completion reaches past its text.
constexpr float completion_padding = 4;

/// On a device pixel, and at least one wide, also when its width is not a number.
Bounds snap_caret_to_device_pixels(Bounds caret, float scale_factor) {
    // At a scale of 2, an x of 10.3 becomes 20.6 device pixels, is rounded to 21 and comes back as
    // 10.5.
    caret.origin.x = std::round(caret.origin.x * scale_factor) / scale_factor;
    // The order of the arguments matters: std::max returns its first one when the comparison with
    // a NaN fails, which gives the width of one device pixel.
    caret.size.width = std::max(1.0F, std::round(caret.size.width * scale_factor)) / scale_factor;
    return caret;
}

// Lives for a single paint call and holds references to the state, the frame and the context. Its
// constructor dereferences the last layout and the last bounds without a check, so both must be
// there.
class InputPainter {
public:
    InputPainter(const InputBaseState& state, PrepaintState& frame, Context& context)
        : state_(state),
          display_(state.display()),
          layout_(*display_.last_layout),
          colors_(display_.resolved_editor_style),
          origin_(display_.last_bounds->origin),
          frame_(frame),
          context_(context),
          scene_(context.scene()) {}

    void paint(FrameExtras& extras) {
        // These bands span the gutter as well as the text, so they are painted before the content
        // mask is narrowed.
        paint_row_backgrounds(display_.input_bounds);
        for (const Quad& quad : frame_.folded_line_backgrounds)
            scene_.paint_quad(quad);
        paint_current_line(display_.input_bounds);

        const Bounds mask = context_.content_mask();
        const auto& gutter = display_.gutter_bounds;
        // With a gutter, the mask is cut down to the text area, so that long or scrolled rows do
        // not run into the numbers. The gutter itself is painted after this mask is gone.
        context_.with_content_mask(gutter ? editor_text_bounds(mask, *gutter, layout_.gutter.on_right) : mask,
                                   [&] {
                                       paint_behind_text();
                                       paint_text();
                                       paint_inline_completion();
                                       extras.paint_tokens(context_);
                                       for (Element& placeholder : frame_.fold_placeholders)
                                           placeholder.paint(context_);
                                       paint_carets();
                                   });
        if (gutter) {
            paint_line_numbers(*gutter);
            paint_gutter_marks();
        }
        if (frame_.hover_definition_hitbox)
            context_.set_cursor_style(CursorStyle::PointingHand, *frame_.hover_definition_hitbox, false);
    }

private:
    Hsla dimmed(Hsla color) const { return state_.disabled() ? color.opacity(0.5F) : color; }
    Point text_origin(float top) const { return origin_ + Point{layout_.text_x, top}; }

    // The band gives the vertical place, relative to the text origin, and `across` the horizontal
    // one. The same band can thus be painted over the input and again over the gutter.
    void paint_band(Bounds across, const RowBackground& band) {
        scene_.paint_quad(
            {{{across.left(), origin_.y + band.top}, {across.width(), band.height}}, dimmed(band.color)});
    }

    void paint_row_backgrounds(Bounds across) {
        for (const RowBackground& band : frame_.row_backgrounds)
            paint_band(across, band);
    }

    // Paints nothing when the current line is not laid out, when the style has no colour for it,
    // or when there are no line numbers.
    void paint_current_line(Bounds across) {
        const VisibleLine* line = frame_.current_line ? layout_.line(*frame_.current_line) : nullptr;
        if (line && colors_.active_line_background && !frame_.line_numbers.empty())
            paint_band(across, {line->top, line->layout.height(), *colors_.active_line_background});
    }

    // Outlines come after the line backgrounds and the indent guides, and in list order, so a
    // later outline covers an earlier one.
    void paint_behind_text() {
        for (const VisibleLine& line : layout_.lines)
            line.layout.paint_background(scene_, text_origin(line.top));
        for (const IndentGuide& guide : frame_.indent_guides)
            scene_.paint_quad({guide.bounds + origin_, guide.highlighted
                                                           ? colors_.foreground.opacity(active_guide_opacity)
                                                           : colors_.border.opacity(guide_opacity)});
        for (const auto& [outline, color] : frame_.outlines)
            outline.paint(scene_, color);
    }

    // Besides painting, tells the context which text stands where. Completion and placeholder rows
    // both come through here.
    void paint_row(const ShapedLine& row, Point corner, TextAlign align) {
        corner.x += align_offset(align, layout_.text_viewport_width, row.width());
        row.paint(scene_, corner, layout_.line_height);
        context_.note_text(row.text(), {corner, {row.width(), layout_.line_height}});
    }

    void paint_text() {
        for (const VisibleLine& line : layout_.lines)
            line.layout.paint(scene_, text_origin(line.top),
                              frame_.whitespace ? &*frame_.whitespace : nullptr);

        // Reads the first visible line even when there is no placeholder, so the layout must hold
        // at least one line.
        float top = layout_.lines.front().top;
        for (const ShapedLine& row : frame_.placeholder) {
            // In a plain multi-line input, each placeholder row takes its side from its own first
            // strong character. Elsewhere all rows follow the alignment of the first line.
            const bool runs_leftwards =
                state_.is_multi_line() && !state_.is_code_editor() &&
                bidi::first_strong_direction(row.text()) == bidi::Direction::RightToLeft;
            paint_row(row, text_origin(top),
                      runs_leftwards ? TextAlign::Right : layout_.lines.front().layout.alignment);
            top += layout_.line_height;
        }
    }

    // The first row continues the text at the first caret and the others go below the active line.
    // When there are rows, the frame must have a caret and the active line must be laid out, since
    // neither is checked.
    void paint_inline_completion() {
        const std::span<const ShapedLine> rows = frame_.inline_completion_lines;
        if (rows.empty())
            return;
        // The backing goes first, to hide the text that the completion is laid over.
        const auto paint_backed = [&](const ShapedLine& row, Point corner, float width, TextAlign align) {
            scene_.paint_quad({{corner, {width, layout_.line_height}}, dimmed(colors_.background)});
            paint_row(row, corner, align);
        };
        const Bounds caret = frame_.cursors.front();
        // An empty first row means that the completion starts with a line break, and then nothing
        // stands beside the caret.
        if (rows.front().len() > 0)
            paint_backed(rows.front(), {caret.right(), caret.center().y - layout_.line_height / 2},
                         rows.front().width() + completion_padding, TextAlign::Left);
        // With the active line ending at 40 and a line height of 20, the second row of the
        // completion goes to 40 and the third to 60.
        float top = layout_.line(frame_.active_line)->bottom();
        for (const ShapedLine& row : rows.subspan(1)) {
            paint_backed(row, text_origin(top), layout_.text_viewport_width, layout_.text_align);
            top += layout_.line_height;
        }
    }

    void paint_carets() {
        if (!state_.is_focused() || state_.disabled() || !frame_.interaction.caret_shown ||
            !context_.is_window_active())
            return;
        if (colors_.caret.is_transparent())
            return;
        // Snapped before the branch, as both ways of painting use the same rectangles and the
        // callback has no painter to ask later.
        std::vector<Bounds> carets;
        carets.reserve(frame_.cursors.size());
        for (const Bounds caret : frame_.cursors)
            carets.push_back(snap_caret_to_device_pixels(caret, context_.scale_factor()));
        if (!frame_.interaction.caret_blink) {
            for (const Bounds caret : carets)
                scene_.paint_quad({caret, colors_.caret});
            return;
        }
        // Its blinks repaint the carets alone over the frame on screen: the input is neither laid out nor
        // painted again for them.
        context_.paint_in_time([carets = std::move(carets), color = colors_.caret,
                                blink = frame_.interaction.caret_blink](Context& context) {
            // One call yields both the phase and the time at which it ends. That time is returned
            // to the context, and a caret in its off phase still names its rectangle.
            const auto [on, changes_at] = blink(now());
            for (const Bounds caret : carets) {
                if (on)
                    context.scene().paint_quad({caret, color});
                else
                    context.scene().hold_place(caret);
            }
            return changes_at;
        });
    }

    void paint_line_numbers(Bounds gutter) {
        if (frame_.line_numbers.empty())
            return;
        // This background lies over the bands that were painted across the whole input, so the row
        // bands and the current line are painted once more on top of it, as wide as the gutter.
        scene_.paint_quad({gutter, colors_.gutter_background.value_or(dimmed(colors_.background))});
        paint_row_backgrounds(gutter);
        paint_current_line(gutter);
        // The numbers run parallel to the visible lines: prepaint pushes one for each line in the
        // same order, and the index relies on that.
        for (size_t index = 0; index < frame_.line_numbers.size(); ++index) {
            const ShapedLine& number = frame_.line_numbers[index];
            const Point corner{display_.input_bounds.left() +
                                   layout_.gutter.item_x(GutterColumnKind::LineNumbers, number.width()),
                               origin_.y + layout_.lines[index].top + frame_.line_number_baseline_offset};
            number.paint(scene_, corner, layout_.line_height);
        }
    }

    void paint_gutter_marks() {
        for (const Quad& quad : frame_.gutter_decoration_quads)
            scene_.paint_quad(quad);
        context_.set_cursor_style(CursorStyle::Arrow, frame_.gutter_hitbox);
        // The candidates are flagged even if no icon was made for them, so the pointer is still
        // watched and can bring the icons up.
        if (frame_.has_fold_candidates)
            paint_fold_icons();
        for (const auto& [bounds, icon] : frame_.gutter_icons)
            scene_.paint_svg(bounds, icon.icon, icon.color);
    }

    void paint_fold_icons() {
        const bool hovered = frame_.gutter_hitbox.is_hovered(context_);
        // Captures the hover state of this frame and asks for a redraw when the pointer's state
        // differs from it, so moves within the gutter or outside it cost no redraw.
        const auto redraw_on_crossing = [hitbox = frame_.gutter_hitbox, hovered,
                                         view = context_.redraw_token()](Context& context) {
            if (hitbox.is_hovered(context) != hovered)
                view.notify();
        };
        context_.on_mouse_event<MouseMoveEvent>(redraw_on_crossing);
        context_.on_mouse_event<MouseExitEvent>(redraw_on_crossing);
        // An icon may have been made for a frame in which the gutter turns out not to be hovered.
        // It is then left unpainted, unless its line is folded or current.
        for (FoldIcon& icon : frame_.fold_icons) {
            if (hovered || icon.always_shown)
                icon.element.paint(context_);
        }
    }

    const InputBaseState& state_;
    const InputDisplay& display_;
    const LastLayout& layout_;
    const InputEditorStyle& colors_;
    Point origin_;
    PrepaintState& frame_;
    Context& context_;
    Scene& scene_;
};

}  // namespace

// Prepaint must have filled `frame` for the same layout, because rows, carets and numbers are
// matched to the visible lines without further checks.
void paint_input(const InputBaseState& state, PrepaintState& frame, FrameExtras& extras, Context& context) {
    InputPainter(state, frame, context).paint(extras);
}

}  // namespace quorbin::tamsi::base::input
