#pragma once

#include "latex/projection/table/spec.h"

#include <optional>
#include <string_view>

// Reading the body of a tabular into its grid. Only a source whose every token has a place in the grid is
// read; anything else is the reason why the environment stays LaTeX.

namespace quorbin::latex::projection::table {

/// The grid of the tabular whose whole source is `text`, or the first reason in source order why it has
/// none.
Read<Table> read(std::string_view text);

/// The cell from `start` to `end`, without the blanks around its content.
Cell cell(std::string_view text, Local start, Local end);

/// The cell from `start` to `end`; with a `\multicolumn`, its content is the third argument's, and nothing
/// but white space may follow that argument.
Read<Cell> finish(std::string_view text, Local start, Local end,
                  const std::optional<MulticolumnCell>& pending);

/// Whether `before`, the source up to a place in a cell, ends with a row end that would read a `[` typed
/// there as its length.
bool takes_a_length(std::string_view before);

}  // namespace quorbin::latex::projection::table
