#include "tamsi/base/text/text_view.h"

#include "platform/ui.h"
#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/scroll/scroll_bounce.h"
#include "tamsi/base/scroll/scrollbar.h"
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/base/text/view/line_clip.h"

#include <cmath>

namespace quorbin::tamsi::base::text {

namespace {

void copy_selection(Context& context) {
    const std::string selected = TextSelection::selected_text(context);
    if (is_blank(selected))
        context.propagate();
    else
        app().write_clipboard(ClipboardItem::from_text(std::string(trim(selected))));
}

}  // namespace

class TextView::Node : public ElementNode {
public:
    explicit Node(TextView view) : view_(std::move(view)) {}

    ElementId element_id() const override { return view_.id_; }

    LayoutId request_layout(Context& context) override {
        auto& settings = view_.settings_;
        choose_style(context);
        settings.shows_text_cursor =
            view_.style().box.cursor.value_or(CursorStyle::IBeam) == CursorStyle::IBeam;
        state_ = view_.state_
                     ? view_.state_
                     : context.keyed_entity<TextViewState>({"state", static_cast<int>(view_.format_)},
                                                           view_.format_, view_.text_, settings.extensions);
        state_.update([&](TextViewState& state) {
            state.configure(std::move(settings));
            if (!view_.state_)
                state.set_text(view_.text_);
        });
        root_ = root(context);
        return root_.request_layout(context);
    }

    void prepaint(Bounds bounds, Context& context) override {
        const auto& selection = state_->selection();
        selection->line_spans.clear();
        InlineHost::with(selection, [&] { root_.prepaint(context); });
        if (state_->settings().line_limit() && state_->content_bounds().bottom() > bounds.bottom() + 1)
            clip_bottom_ = whole_line_bottom(selection->line_spans, bounds.bottom());
        hitbox_ = context.insert_hitbox(bounds);
        if (state_->settings().selectable)
            touch_handles_ = selection->handle().prepaint_touch_handles(context);
    }

    void paint(Bounds bounds, Context& context) override {
        const auto& selection = state_->selection();
        selection->begin_frame(context);
        const Bounds mask = clip_bottom_
                                ? Bounds::from_corners(bounds.origin, {bounds.right(), *clip_bottom_})
                                : context.content_mask();
        context.with_content_mask(mask, [&] { InlineHost::with(selection, [&] { root_.paint(context); }); });
        selection->report_change(view_.on_selection_change_, context);
        if (const auto hidden = state_.update(&TextViewState::take_reveal_progress))
            view_.on_reveal_scroll_(*hidden, context);
        if (!state_->settings().selectable)
            return;
        selection->register_frame(hitbox_, context);
        selection->handle().paint_touch_handles(touch_handles_, selection->style().selection_color.alpha(1),
                                                context);
    }

private:
    void choose_style(const Context& context) {
        auto defaults = TextViewDefaults::current();
        SharedStyle& style = view_.settings_.style;
        style = view_.own_style_ ? view_.own_style_ : defaults.style;
        const Hsla around = view_.style().text.color.value_or(context.text_style().color);
        if (!view_.own_style_ && defaults.follow_text_color && around != style->text_color) {
            // The application's syntax colours are made for its own background.
            if (style->contrasts_with(around))
                defaults.code_block_highlighter = nullptr;
            style = std::make_shared<TextViewStyle>(style->on_text_color(around));
        }
        if (auto& highlighter = view_.settings_.hooks.code_block_highlighter; !highlighter)
            highlighter = std::move(defaults.code_block_highlighter);
        if (view_.inline_code_ || view_.list_item_ || view_.blockquote_)
            style = std::make_shared<TextViewStyle>(refined(*style));
    }

    TextViewStyle refined(TextViewStyle style) const {
        style.inline_code.refine(view_.inline_code_.value_or(Style()));
        style.list_item.refine(view_.list_item_.value_or(Style()));
        style.blockquote.refine(view_.blockquote_.value_or(Style()));
        if (auto& size = style.inline_code.text.font_size;
            size && !(std::isfinite(size->value) && size->value > 0))
            size.reset();
        return style;
    }

    Div root(const Context& context) const {
        const TextViewSettings& settings = state_->settings();
        Div box = div()
                      .id({"text-view-scroll", state_.id()})
                      .key_context("TextView")
                      .track_focus(state_->focus_handle())
                      .text_color(settings.style->text_color)
                      .when(is_right_to_left(), [](Div& self) { self.text_start(); })
                      .on_action<input::Copy>(&copy_selection)
                      .on_action<input::SelectAll>([selection = state_->selection()](Context& window) {
                          if (selection->is_selectable())
                              selection->select_all();
                          else
                              window.propagate();
                      });
        if (const auto lines = settings.line_limit()) {
            TextStyle text = context.text_style();
            text.refine(view_.style().text);
            box.max_h(text.line_height_in_pixels(context.rem_size()) * static_cast<float>(*lines))
                .overflow_hidden();
        }
        if (settings.scrollable) {
            box.size_full()
                .child(ScrollBounce("text-view-bounce", state_->list_state(), state_))
                .child(Scrollbar(state_->list_state())
                           .id("text-view-scrollbar")
                           .axis(ScrollbarAxis::Vertical)
                           .use_layout_bounds());
        } else {
            box.child(state_);
        }
        if (context.accessibility_active())
            state_->describe(box);
        return std::move(box).refine_style(view_.style());
    }

    TextView view_;
    Entity<TextViewState> state_;
    Element root_;
    std::optional<float> clip_bottom_;
    Hitbox hitbox_;
    std::vector<TouchHandleHitbox> touch_handles_;
};

Element TextView::into_element() && {
    return Node(std::move(*this));
}

}  // namespace quorbin::tamsi::base::text
