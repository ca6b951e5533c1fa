#pragma once

namespace quorbin::tamsi::base {

// What lies above what, among deferred elements. A dialog adds its place in the stack.
inline constexpr int dialog_priority = 10;
inline constexpr int popup_priority = 100;
inline constexpr int tooltip_priority = 200;

}  // namespace quorbin::tamsi::base
