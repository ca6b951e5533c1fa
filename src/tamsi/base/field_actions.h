/*
 * Declares the actions of number inputs and grid layouts, so that key bindings and handlers can
 * refer to the same types. Nothing is bound or carried out here. The first macro argument repeats
 * the enclosing namespace, and the two should stay in step.
 */
#pragma once

#include "platform/input/action.h"

namespace quorbin::tamsi::base::number_input {

QUORBIN_ACTION(number_input, Increment);
QUORBIN_ACTION(number_input, Decrement);

}  // namespace quorbin::tamsi::base::number_input

namespace quorbin::tamsi::base::grid_layout {

// The description goes by the leading edge, which is on the left only in a left-to-right layout; a
// handler has to take the reading direction into account to match it.
QUORBIN_DOCUMENTED_ACTION(grid_layout, MoveLeft,
                          "Move the selected item one column toward the leading edge.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, MoveRight,
                          "Move the selected item one column toward the trailing edge.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, MoveUp, "Move the selected item up one row.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, MoveDown, "Move the selected item down one row.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, ShrinkWidth, "Make the selected item one column narrower.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, GrowWidth, "Make the selected item one column wider.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, ShrinkHeight, "Make the selected item one row shorter.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, GrowHeight, "Make the selected item one row taller.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, SelectNextItem, "Select the next item in reading order.");
QUORBIN_DOCUMENTED_ACTION(grid_layout, SelectPreviousItem, "Select the previous item in reading order.");

}  // namespace quorbin::tamsi::base::grid_layout
