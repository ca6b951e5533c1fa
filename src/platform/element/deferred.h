#pragma once

#include "platform/element/element.h"

namespace quorbin {

/// Lays `child` out in its place, but draws it after the rest of the window and outside every clip. A higher
/// priority lies above a lower one. The child keeps its ancestors' ids, text style, focus and key contexts.
Element deferred(Element child, int priority = 0);

}  // namespace quorbin
