#pragma once

#include "latex/editing/edit.h"
#include "latex/editing/float.h"
#include "support/result.h"

#include <optional>

// Inserting equations, tables and figures on lines of their own.

namespace quorbin::latex::editing {

/// Stands for the body in a block template.
inline constexpr char body_marker = '\x02';

/// A float is set off from the paragraph that it follows; a display is part of it.
enum class BlockKind { Display, Float };

/// Puts `block`, which must hold a `body_marker`, on lines of its own with the selection as its body. An
/// empty body line gets a `%`, since TeX would take it for a paragraph break.
Edit placed(std::string_view text, Range selection, std::string_view block, BlockKind kind);

/// An `equation` around the selection. The error is a sentence for the user.
Result<Edit> equation(std::string_view text, Range selection);

/// The template of a table float of at least one cell, for `placed`.
std::string table(size_t rows, size_t columns, FloatEnv environment);

/// Lets the first text typed on an empty body line take the place of its `%`.
std::optional<Edit> fill_body(std::string_view text, size_t caret, std::string_view typed);

}  // namespace quorbin::latex::editing
