#pragma once

#include <cstddef>

namespace quorbin {
struct MouseMoveEvent;
}

/// What a code editor tells of the word under the pointer or the caret.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// The pointer is over `offset`. Asks for a hover once it rests there or, with the shortcut modifier, for a
/// link.
void handle_mouse_move(InputBaseState& state, size_t offset, const MouseMoveEvent& event);
/// Asks for the hover at the caret, and focuses the editor.
void show_hover(InputBaseState& state);

/// Returns whether the popover was shown. A request of the pointer goes on.
bool dismiss_hover_popover(InputBaseState& state);
/// Drops the popover and the link, and cancels the requests for both.
void clear_hover_state(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
