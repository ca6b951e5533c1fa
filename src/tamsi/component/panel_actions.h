/*
 * Declares the diff and dock actions through one macro, each group in its own namespace; the
 * macro's first argument is `diff` where the C++ namespace is `diff_view`.
 */
#pragma once

#include "platform/input/action.h"

namespace quorbin::tamsi {

namespace diff_view {
QUORBIN_ACTION(diff, ScrollUp);
QUORBIN_ACTION(diff, ScrollDown);
QUORBIN_ACTION(diff, ScrollLeft);
QUORBIN_ACTION(diff, ScrollRight);
QUORBIN_ACTION(diff, PageUp);
QUORBIN_ACTION(diff, PageDown);
QUORBIN_ACTION(diff, First);
QUORBIN_ACTION(diff, Last);
QUORBIN_ACTION(diff, ExtendUp);
QUORBIN_ACTION(diff, ExtendDown);
}  // namespace diff_view

namespace dock {
QUORBIN_ACTION(dock, ToggleZoom);
QUORBIN_ACTION(dock, ClosePanel);
}  // namespace dock

}  // namespace quorbin::tamsi
