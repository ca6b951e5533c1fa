#pragma once

#include "platform/element/element.h"
#include "platform/input/focus.h"

namespace quorbin::tamsi::base::input {

class EditorLineNumberRenderer;
class InputBaseState;

/// The element tree of an input: its key context and listeners around the text and the scrollbar.
Element render_input(InputBaseState& state, Context& context);

/// Shows a code editor with line numbers of its own kind.
class Editor {
public:
    /// Without a renderer the numbers are plain.
    explicit Editor(Entity<InputBaseState> input,
                    std::shared_ptr<const EditorLineNumberRenderer> line_numbers = {})
        : input_(std::move(input)), line_numbers_(std::move(line_numbers)) {}

    Element render(Context& context);

private:
    Entity<InputBaseState> input_;
    std::shared_ptr<const EditorLineNumberRenderer> line_numbers_;
};

/// Whether selections are drawn: the input has the focus, or it lies in what `set_selection_focus` was given.
bool has_selection_focus(const InputBaseState& state, const Context& context);
/// For a menu that acts on the selection. `handle` may be empty, and is not kept alive.
void set_selection_focus(InputBaseState& state, const FocusHandle& handle);

/// Starts the blinking afresh, with the caret shown.
void start_blink_cursor(InputBaseState& state);
/// Keeps the caret shown while the user is at work.
void pause_blink_cursor(InputBaseState& state);
/// Whether another view draws the input's text and caret, as a view that shows and edits the same text in its
/// own way does while it has the input's focus: the input's caret then neither shows nor blinks, and colours
/// that its highlighter finds later notify nobody, so that neither redraws what is not on screen. Given back,
/// the caret blinks afresh if the input has the focus, and the input's own view reads the colours as they
/// stand.
void set_drawn_elsewhere(InputBaseState& state, bool elsewhere);

/// After every change of the text: hides touch handles and drops the hovered diagnostic.
void interaction_follow_text(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
