/*
 * Draws a tooltip's surface, with its content first and an optional shortcut at the end. build()
 * stores a copy of the Tooltip in a view, and each render of that view draws a further copy.
 */
#include "tamsi/component/tooltip/tooltip.h"

#include "platform/ui.h"
#include "tamsi/base/overlay/tooltip.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

class TooltipView final : public View {
public:
    explicit TooltipView(Tooltip tooltip) : tooltip_(std::move(tooltip)) {}
    // A copy, because drawing fills in key_binding_ and then moves it out. The stored tooltip
    // stays whole for the next frame, which looks the action's keys up again.
    Element render(Context&) override { return Tooltip(tooltip_); }

private:
    Tooltip tooltip_;
};

}  // namespace

// The builder runs on every render, so it copies its text instead of moving it out.
Tooltip::Tooltip(base::text::Text text)
    : content_([text = std::move(text)](Context&) { return Element(base::text::Text(text)); }) {}

AnyView Tooltip::build() const {
    return make_entity<TooltipView>(*this);
}

Element Tooltip::render(Context& context) {
    const Theme& look = theme();
    // The caller's style comes after the defaults and so overrides them. In the flex row, min_w(0)
    // lets the content shrink below its natural width, while shrink(0) keeps the shortcut whole.
    auto surface = base::Tooltip("tooltip-popup")
                       .h_flex()
                       .justify_between()
                       .gap(0.75_rem)
                       .m(0.75_rem)
                       .px(0.5_rem)
                       .py(0.125_rem)
                       .font_family(look.font_family)
                       .text_sm()
                       .text_color(look.colors.popover_foreground)
                       .bg(look.tokens.popover_background.background)
                       .border()
                       .border_color(look.colors.border)
                       .rounded(look.radius)
                       .shadow(ShadowSize::Medium)
                       .refine_style(style())
                       .child(div().min_w(0_px).overflow_hidden().child(content_(context)));
    // The lookup waits until now as it needs the context. If it finds no binding, the shortcut is
    // left out.
    if (!key_binding_ && action_)
        key_binding_ = Kbd::binding_for_action(action_->action, action_->key_context, context);
    if (key_binding_)
        surface.child(div()
                          .shrink(0)
                          .text_xs()
                          .text_color(look.colors.muted_foreground)
                          .child(std::move(*key_binding_).boxed(false)));
    // A long text, such as a path, wraps before it leaves the window.
    return div().max_w(context.viewport_size().width).child(std::move(surface));
}

}  // namespace quorbin::tamsi
