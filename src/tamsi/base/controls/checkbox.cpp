/*
 * Renders the box and its mark from a state that neither of them changes: a click only reports the
 * state it asks for, and the owner has to pass that in for a later render.
 */
#include "tamsi/base/controls/checkbox.h"

#include "platform/window/accessibility.h"

namespace quorbin::tamsi::base {

using enum CheckboxState;

void WithCheckState::apply_state_style(Div& box) const {
    if (state_ != Unchecked)
        box.refine_style(state_ == Checked ? checked_style_ : indeterminate_style_);
}

Element Checkbox::render(Context& context) {
    apply_state_style(base_);
    base_.aria_toggled(state_ == Checked     ? Toggled::True
                       : state_ == Unchecked ? Toggled::False
                                             : Toggled::Mixed);
    take_part_in_focus(context);
    if (!disabled_ && on_change_) {
        // The next state is fixed here, so a box drawn as Checked asks for Unchecked whatever the
        // owner has set since.
        base_.on_click([on_change = on_change_, next = state_ == Checked ? Unchecked : Checked](
                           const ClickEvent& click, Context& context) { on_change(next, click, context); });
    }
    return finish(Role::CheckBox);
}

Element CheckboxIndicator::render(Context&) {
    apply_state_style(base_);
    if (disabled_)
        base_.refine_style(disabled_style_);
    return std::move(base_);
}

}  // namespace quorbin::tamsi::base
