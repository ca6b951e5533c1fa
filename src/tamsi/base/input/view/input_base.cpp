/*
 * Lays the focused style and then the disabled one over the frame, then moves its element out, so
 * render once.
 */
#include "tamsi/base/input/view/input_base.h"

namespace quorbin::tamsi::base::input {

Element InputBase::render(Context&) {
    if (focused_)
        base_.refine_style(focused_style_);
    if (disabled_)
        base_.refine_style(disabled_style_);
    return std::move(base_.role(role_.resolve(Role::TextInput)).aria_disabled(disabled_));
}

}  // namespace quorbin::tamsi::base::input
