#pragma once

#include "latex/projection/table/layout.h"

#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Readers of a tabular's opening and of the arguments that its body holds: the column specification,
// `\multicolumn` and the partial rules. Positions are offsets into the environment's text.

namespace quorbin::latex::projection::table {

template <typename T>
using Read = std::expected<T, Unsupported>;

struct Opening {
    /// "tabular", "tabular*" or "tabularx".
    std::string_view name;
    /// Between the braces of the column specification.
    LocalRange spec;
};

/// The environment's name and its column specification; no blank may stand between the pieces.
Read<Opening> column_spec(std::string_view text);

struct Columns {
    std::vector<Column> columns;
    VerticalRules vertical_rules;
};

/// The columns of the specification whose content is `spec`, if it can be read.
std::optional<Columns> columns(std::string_view text, LocalRange spec);

struct MulticolumnCell {
    Multicolumn multicolumn;
    /// The content of its third argument.
    LocalRange content;
};

/// The three arguments of a `\multicolumn`; `at` is just past its name.
Read<MulticolumnCell> multicolumn(std::string_view text, Local at);

/// A `\cline` or `\cmidrule` (`name` without backslash) whose backslash is at `start` and name ends at `at`;
/// the caller sets its row.
Read<Rule> partial_rule(std::string_view text, std::string_view name, Local start, Local at,
                        std::uint32_t column_count);

/// Past the closing brace of a group that opens exactly at `at` and closes on its line.
std::optional<Local> group(std::string_view text, Local at);
/// Past `close` of an argument that opens with `open` exactly at `at` and holds no bracket, brace, paren,
/// backslash, comment or line break.
std::optional<Local> enclosed(std::string_view text, Local at, char open, char close);
/// The first position at or after `at` that is neither a space nor a tab.
Local spaces(std::string_view text, Local at);

}  // namespace quorbin::latex::projection::table
