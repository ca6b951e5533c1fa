/*
 * Turns the builder's settings into an element at render, where a disabled button gets neither the
 * click handler nor the pointer styles.
 */
#include "tamsi/base/controls/button.h"

#include "platform/window/accessibility.h"

namespace quorbin::tamsi::base {

Button::Button(ElementId id) : Control(id) {
    base_.flex().items_center().justify_center().line_height(quorbin::relative(1));
}

void Button::add_pointer_style(StyleState state, ElementId group, const StyleFields& style) {
    pointer_styles_.push_back({state, group, style});
}

Element Button::render(Context& context) {
    // Goes on before finish() lays the disabled style over it, so a field that both set ends up
    // with the disabled value.
    if (selected_)
        base_.refine_style(selected_style_);
    if (focusable_)
        take_part_in_focus(context);
    swallow_presses_if_disabled();
    if (!disabled_) {
        if (on_click_)
            base_.on_click(on_click_);
        for (const PointerStyle& pointer : pointer_styles_)
            interactivity().state_style(pointer.state, pointer.group).refine(pointer.style);
    }
    return finish(Role::Button);
}

}  // namespace quorbin::tamsi::base
