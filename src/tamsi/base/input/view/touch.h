#pragma once

#include "platform/input/events.h"
#include "support/range.h"
#include "tamsi/base/selection/touch_selection.h"

/// Selecting with a finger. Whoever draws the handles and the edit menu calls the second half of this.
namespace quorbin::tamsi::base::input {

class InputBaseState;

struct TouchSelection {
    /// The handles show only while this is the active selection.
    Range range;
    std::optional<EdgeDrag> edge_drag;
    bool edit_menu_visible = false;
};

/// Selects the word under the finger, or between words places the caret, and then follows the finger. Returns
/// whether the input takes the gesture.
bool on_long_press(InputBaseState& state, const LongPressEvent& event);
/// Gives the active selection handles and the edit menu.
void keep_touch_selection(InputBaseState& state);
/// Shows the edit menu if `offset` is inside a selection that has handles. Returns whether it is.
bool tap_touch_selection(InputBaseState& state, size_t offset);
/// Returns whether handles were shown.
bool hide_touch_selection(InputBaseState& state);

/// Where the handles go, if there are any.
std::optional<TouchSelectionSnapshot> touch_selection(const InputBaseState& state);

/// Dragging a handle never empties the selection. Past the other handle, the two change roles.
void begin_edge_drag(InputBaseState& state, SelectionEdge edge, Point pointer);
void update_edge_drag(InputBaseState& state, Point pointer);
void end_edge_drag(InputBaseState& state);

/// Does nothing without a touch selection.
void set_edit_menu_visible(InputBaseState& state, bool visible);
void select_all_from_edit_menu(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
