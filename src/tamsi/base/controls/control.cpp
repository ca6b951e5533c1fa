/*
 * Holds the shared steps of a control's render; finish() moves the box out, so it has to come
 * last.
 */
#include "tamsi/base/controls/control.h"

#include "platform/window/accessibility.h"
#include "platform/window/context.h"

namespace quorbin::tamsi::base {

FocusHandle Control::focus_handle(Context& context) {
    return focus_ ? focus_ : context.keyed_state<FocusHandle>(interactivity().id, FocusHandle::create);
}

void Control::take_part_in_focus(Context& context) {
    const FocusHandle handle = focus_handle(context);
    // Leaving out the tracking is what keeps a disabled control from getting the focus; one that
    // already has it merely stops being a tab stop.
    if (!disabled_ || handle.is_focused(context))
        base_.track_focus(handle.tab_index(tab_index_).tab_stop(tab_stop_ && !disabled_));
}

void Control::swallow_presses_if_disabled() {
    if (disabled_)
        base_.on_mouse_down(MouseButton::Left, [](Context& context) { context.stop_propagation(); });
}

Element Control::finish(Role built_in_role) {
    if (disabled_)
        base_.refine_style(disabled_style_);
    // If this resolves to no role, the disabled state and the label are left out too.
    if (auto role = role_.resolve(built_in_role)) {
        base_.role(role).aria_disabled(disabled_);
        if (!accessibility_label_.empty())
            base_.aria_label(accessibility_label_);
    }
    return std::move(base_);
}

}  // namespace quorbin::tamsi::base
