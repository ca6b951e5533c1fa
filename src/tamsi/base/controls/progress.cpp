/*
 * Reports a range of 0 to 100, and no value while indeterminate, so no percentage is claimed then.
 */
#include "tamsi/base/controls/progress.h"

#include "platform/window/accessibility.h"

namespace quorbin::tamsi::base {

Element Progress::render(Context&) {
    base_.role(Role::ProgressIndicator).aria_min_numeric_value(0).aria_max_numeric_value(full);
    if (!indeterminate_)
        base_.aria_numeric_value(value_);
    return std::move(base_);
}

}  // namespace quorbin::tamsi::base
