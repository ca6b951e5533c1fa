/*
 * Returns a reference to the global `Theme` that the platform holds.
 */
#include "tamsi/base/theme.h"

#include "platform/entity/global.h"

namespace quorbin::tamsi::base {

const Theme& Theme::global() {
    return quorbin::global<Theme>();
}

}  // namespace quorbin::tamsi::base
