#pragma once

#include "platform/element/div.h"

namespace quorbin::tamsi::base {

/// Covers its parent and swallows the presses on it, except those above `top`, which belong to the title bar.
/// Those of the left button go to `on_press`.
Div press_catcher(float top, Handler<> on_press);

}  // namespace quorbin::tamsi::base
