#pragma once

#include "platform/element/div.h"
#include "platform/input/focus.h"
#include "tamsi/base/role_override.h"

namespace quorbin::tamsi::base {

/// What the button, the checkbox and the switch share: a box that takes the focus and can be turned off. A
/// disabled one keeps the focus if it has it, but cannot get it.
class Control : public WithDiv {
public:
    QUORBIN_BUILDER(disabled, (bool disabled = true), self.disabled_ = disabled)
    /// Laid over the control's other styles while it is disabled.
    QUORBIN_BUILDER(disabled_style, (const StyleFields& style), self.disabled_style_.refine(style))
    /// In place of the handle that is kept under the control's id.
    QUORBIN_BUILDER(track_focus, (const FocusHandle& handle), self.focus_ = handle)
    QUORBIN_BUILDER(tab_index, (int index), self.tab_index_ = index)
    QUORBIN_BUILDER(tab_stop, (bool is_stop = true), self.tab_stop_ = is_stop)
    QUORBIN_BUILDER(accessibility_label, (SharedString label), self.accessibility_label_ = std::move(label))
    QUORBIN_BUILDER(role, (RoleOverride role), self.role_ = role)

    bool is_disabled() const { return disabled_; }
    /// Only while rendering.
    FocusHandle focus_handle(Context& context);

protected:
    explicit Control(ElementId id) : WithDiv(id) {}

    void take_part_in_focus(Context& context);
    /// Keeps a left press from reaching what lies around or under a disabled control.
    void swallow_presses_if_disabled();
    Element finish(Role built_in_role);

    bool disabled_ = false;
    SharedString accessibility_label_;
    RoleOverride role_;

private:
    Style disabled_style_;
    FocusHandle focus_;
    int tab_index_ = 0;
    bool tab_stop_ = true;
};

}  // namespace quorbin::tamsi::base
