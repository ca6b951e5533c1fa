/*
 * Builds a switch and its parts from the state they were given, and reports a click without
 * changing that state.
 */
#include "tamsi/base/controls/switch.h"

#include "platform/window/accessibility.h"

namespace quorbin::tamsi::base {

Element Switch::render(Context& context) {
    if (checked_)
        base_.refine_style(checked_style_);
    base_.aria_toggled(checked_ ? Toggled::True : Toggled::False);
    take_part_in_focus(context);
    swallow_presses_if_disabled();
    // The value is fixed at render: a switch drawn as off passes true on each click until it is
    // rendered anew.
    if (!disabled_ && on_change_)
        base_.on_click([on_change = on_change_, next = !checked_](const ClickEvent& click, Context& context) {
            on_change(next, click, context);
        });
    return finish(Role::Switch);
}

Element SwitchPart::render(Context&) {
    if (checked_)
        base_.refine_style(checked_style_);
    // Comes after the checked style, so that it wins where both set the same field.
    if (disabled_)
        base_.refine_style(disabled_style_);
    return std::move(base_);
}

}  // namespace quorbin::tamsi::base
