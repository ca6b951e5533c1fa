#pragma once

#include "platform/element/element.h"
#include "support/range.h"
#include "tamsi/base/input/view/blink_cursor.h"

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// What an input remembers of the user: blinking, the pointer, touch and the wheel.
struct InputInteraction {
    /// Runs last in the constructor of `state`, and subscribes it to its focus, its window and the keyboard.
    InputInteraction(InputBaseState& state, Context& context);

    BlinkCursor blink_cursor;
    /// The selection that touch handles are shown for.
    std::optional<Range> touch_selection;
};

/// The element tree of an input: its key context and listeners around the text and the scrollbar.
Element render_input(InputBaseState& state, Context& context);

/// Starts the blinking afresh, with the caret shown.
void start_blink_cursor(InputBaseState& state);
/// Keeps the caret shown while the user is at work.
void pause_blink_cursor(InputBaseState& state);

/// Returns whether touch handles were shown.
bool hide_touch_selection(InputBaseState& state);

/// After every change of the text: hides touch handles and drops the hovered diagnostic.
void interaction_follow_text(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
