#pragma once

#include "latex/editing/edit.h"
#include "latex/editing/float.h"
#include "support/range.h"
#include "support/result.h"

#include <cstddef>
#include <string_view>

// Editing rules that act on tables through their LaTeX source.

namespace quorbin::latex::rules::table {

/// A new table float of `rows` by `columns` cells in place of the selection, whose text goes into the first
/// cell. Refused when the selection holds a paragraph break, or when the result would not read back as a
/// grid of that shape; the error is a sentence for the user.
Result<editing::Edit> wrap(std::string_view text, Range selection, std::size_t rows, std::size_t columns,
                           editing::FloatEnv environment);

}  // namespace quorbin::latex::rules::table
