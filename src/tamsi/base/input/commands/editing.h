#pragma once

#include "tamsi/base/input/commands/outcome.h"
#include "tamsi/base/input/language/indentation.h"

#include <string>
#include <string_view>

/// The keys that change the text other than by typing it. Each works at every selection, as one undo step.
namespace quorbin::tamsi::base::input {

class InputBaseState;
struct Enter;

// Each deletion removes a selection whole, and at a caret what its name says.

/// Deletes an empty pair of brackets together. Propagates at the start of the text.
Outcome backspace(InputBaseState& state);
void delete_forward(InputBaseState& state);
/// At the start or the end of a line, these two join it to its neighbour.
void delete_to_beginning_of_line(InputBaseState& state);
void delete_to_end_of_line(InputBaseState& state);
void delete_previous_word(InputBaseState& state);
void delete_next_word(InputBaseState& state);

/// Breaks the line, indenting the new one in a code editor, and emits `InputEvent::PressEnter`. Propagates
/// when it breaks no line.
Outcome enter(InputBaseState& state, const Enter& action);

/// The line break that Enter writes at `offset`: a line feed, or in an editor that keeps the text's line
/// breaks the one that ends the line there, or for the last line the one before it, or in a text that holds
/// none the one it last held.
std::string_view line_break_at(const InputBaseState& state, size_t offset);
/// `text` with its line feeds written as the line break at `offset`.
std::string with_line_break_at(const InputBaseState& state, size_t offset, std::string_view text);

/// Tab: accepts an inline suggestion, or else indents at the carets, or else the selected lines.
Outcome indent_inline(InputBaseState& state);
/// Indents or outdents every line that a selection touches.
Outcome indent_block(InputBaseState& state, IndentDirection direction);

/// Dismisses one thing, the most fleeting first. Propagates when nothing is left.
Outcome escape(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
