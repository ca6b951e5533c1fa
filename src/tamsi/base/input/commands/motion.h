#pragma once

#include "tamsi/base/input/commands/outcome.h"

/// Moving every caret, or the head of every selection, from the keyboard.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Left and right are as on screen: outside the code editor they swap in a right-to-left layout.
enum class Motion {
    Left,
    Right,
    WordLeft,
    WordRight,
    LineStart,
    LineEnd,
    TextStart,
    TextEnd,
    Up,
    Down,
    PageUp,
    PageDown
};

/// Turns each selection into a caret one `motion` away. Propagates if a lone caret is asked to step out of
/// the text.
Outcome move_all_cursors(InputBaseState& state, Motion motion);

/// Moves the head of each selection by `motion`, and leaves its anchor.
void select_all_cursors_to(InputBaseState& state, Motion motion);

}  // namespace quorbin::tamsi::base::input
