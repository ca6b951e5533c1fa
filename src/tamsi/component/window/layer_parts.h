#pragma once

// What dialogs, sheets and notifications have in common.

#include "tamsi/component/controls/button.h"

namespace quorbin::tamsi {

/// The padding that `style` asks for, in pixels: 16 where it is silent.
Edges inner_padding(const StyleFields& style, const Context& context);

Button layer_close_button();

}  // namespace quorbin::tamsi
