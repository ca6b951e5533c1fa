#pragma once

#include "latex/projection/table/layout.h"
#include "latex/rules/edit.h"
#include "latex/rules/table.h"

#include <span>
#include <string_view>
#include <vector>

// Rows and columns added to or taken from a tabular through its source, keeping the author's layout.

namespace quorbin::latex::rules::table::reshape {

/// The shape change at a cell of the grid; positions of `table` are relative to `chunk_text`.
RuleOutcome reshape(std::string_view chunk_text, std::size_t chunk_offset,
                    const projection::table::Table& table, std::size_t row, std::size_t cell, Shape shape);

/// How the columns move: a column inserted at `column`, or the column `column` deleted.
struct ColumnChange {
    std::size_t column = 0;
    bool inserted = true;
};

/// The replacements that bring the partial rules in line with the change.
std::vector<text::Piece> rules(std::string_view chunk_text, std::span<const projection::table::Rule> rules,
                               ColumnChange change);

}  // namespace quorbin::latex::rules::table::reshape
