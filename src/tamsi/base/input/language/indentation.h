#pragma once

#include "tamsi/base/input/buffer/selections.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/language/language.h"
#include "tamsi/base/input/language/tab_size.h"

#include <string>
#include <vector>

namespace quorbin::tamsi::base::input {

/// The white space that line `row` starts with.
std::string line_indentation(const Rope& text, size_t row);

/// The indentation for a line break at `offset`: that of the next line if it is deeper, else that of this
/// line, one level more or less as the rules of `language` say. `language` may be null.
std::string indent_of_next_line_at(const Rope& text, size_t offset, TabSize tab_size,
                                   const EditorLanguage* language);

enum class IndentDirection { Indent, Outdent };

/// Edits in text order, and the selections as they are after them.
struct IndentEdits {
    std::vector<TextEdit> edits;
    std::vector<CursorSelection> selections;
};

/// Inserts one level at each caret.
IndentEdits compute_inline_indent(const Selections& selections, TabSize tab_size);

/// Adds a level to each line that a selection touches, or takes one from those that start with a whole one.
IndentEdits compute_block_indent(const Rope& text, const Selections& selections, TabSize tab_size,
                                 IndentDirection direction);

}  // namespace quorbin::tamsi::base::input
