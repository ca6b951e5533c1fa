#pragma once

#include "latex/projection/offset.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The grid model of one tabular: its columns, its rows of cells with the exact bytes of every cell, row end
// and rule, and why a tabular (or a float) stays LaTeX when it has no grid shape. Positions are offsets into
// the environment's own text, from the backslash of `\begin` through the brace that closes `\end{...}`, until
// `Table::shifted` moves them into the chunk.

namespace quorbin::latex::projection::table {

enum class Align : std::uint8_t { Left, Center, Right };

struct Column {
    /// The first `>` of the decorations in front of it, or its letter.
    Local start;
    /// Past its letter, its width group or the last `<{...}` attached to it.
    Local end;
    Local letter;
    Align align = Align::Left;

    friend bool operator==(const Column&, const Column&) = default;
};

/// Per column boundary (columns + 1 entries), how many `|` stand there, at most 255.
using VerticalRules = std::vector<std::uint8_t>;

struct Multicolumn {
    /// The digits of the first argument.
    LocalRange count;
    /// How many columns the cell covers; at least 1.
    std::uint32_t span = 1;
    /// The one column of the second argument.
    Column column;
    std::uint8_t rule_before = 0;
    std::uint8_t rule_after = 0;

    friend bool operator==(const Multicolumn&, const Multicolumn&) = default;
};

struct Rule {
    /// Where a partial rule (`\cline`, `\cmidrule`) is written.
    struct Partial {
        /// From its backslash to past the brace that closes its columns.
        LocalRange command;
        /// The text inside those braces.
        LocalRange columns;
        friend bool operator==(const Partial&, const Partial&) = default;
    };

    /// None for a full rule.
    std::optional<Partial> source;
    /// How many rows stand above it.
    std::uint32_t row = 0;
    /// The zero-based columns it covers, the end excluded.
    std::uint32_t first_column = 0;
    std::uint32_t end_column = 0;
    /// `\toprule` and `\bottomrule`.
    bool heavy = false;

    friend bool operator==(const Rule&, const Rule&) = default;
};

struct Cell {
    /// From past the previous `&` (or the start of the row's line) to the next `&` or row end.
    Local start;
    Local end;
    /// Without the blanks around it; inside the third argument of a `\multicolumn`. An empty cell's is the
    /// empty range where typed text goes.
    LocalRange content;
    /// Past the spaces and tabs after the content, never beyond `end`.
    Local after;
    std::optional<Multicolumn> multicolumn;

    /// How many columns it covers.
    std::uint32_t span() const { return multicolumn ? multicolumn->span : 1; }
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Row {
    std::vector<Cell> cells;
    /// The row end (`\\` or `\tabularnewline`); the body's end for a last row without one.
    Local break_start;
    /// Past the row end with its `*` and `[length]`.
    Local break_end;
    /// Past the rules that follow on the same line.
    Local end;

    /// The grid column in which cell `cell` starts: the spans of the cells before it.
    std::size_t column_of(std::size_t cell) const;
    friend bool operator==(const Row&, const Row&) = default;
};

struct Table {
    std::vector<Column> columns;
    /// At least one; in each, the cells' spans add up to the column count.
    std::vector<Row> rows;
    std::vector<Rule> rules;
    VerticalRules vertical_rules;
    /// The whole environment.
    LocalRange span;
    /// The content of the column specification.
    LocalRange spec;

    /// Every stored position moved by `offset`; counts, spans and column ranges stay.
    Table shifted(Local offset) const&;
    /// The same, moving this table's rows: a long table's are many.
    Table shifted(Local offset) &&;
    /// The grid after an edit that replaced the bytes from `at` to `old_end` inside one cell's content,
    /// leaving every token where it was: each position past the edit moved by `by`, a cell's start at the
    /// edit kept, its content's end at the edit moved.
    Table edited(Local at, Local old_end, std::ptrdiff_t by) const;
    /// Whether the column of cell `cell` of row `row` sets math mode; `text` is what the positions refer to.
    bool in_math_column(std::string_view text, std::size_t row, std::size_t cell) const;
    /// The `\cline` and `\cmidrule` rules.
    std::vector<const Rule*> partial_rules() const;

    friend bool operator==(const Table&, const Table&) = default;
};

/// Whether a column's source holds `>{` `open` `}` and also `<{` `close` `}`.
bool sets_math(std::string_view column, std::string_view open, std::string_view close);

/// Why a tabular or a float is shown as LaTeX.
struct Unsupported {
    enum class Kind : std::uint8_t {
        Command,  ///< `name` holds the command, without its backslash.
        Comment,
        Other,  ///< `name` holds the whole reason.
        Environment,
        ColumnSpec,
        RowCells,  ///< Row `row` (from 1) has `cells` cells for `columns` columns.
        Unclosed,
        Misplaced,
        RowLines,
        MulticolumnShape,
        PartialRule,
    };

    Kind kind = Kind::Other;
    std::string name;
    std::uint64_t row = 0;
    std::uint64_t cells = 0;
    std::uint64_t columns = 0;

    static Unsupported of(Kind kind) { return {kind, {}}; }
    static Unsupported command(std::string_view name) { return {Kind::Command, std::string(name)}; }
    static Unsupported other(std::string_view reason) { return {Kind::Other, std::string(reason)}; }
    static Unsupported row_cells(std::uint64_t row, std::uint64_t cells, std::uint64_t columns) {
        return {Kind::RowCells, {}, row, cells, columns};
    }

    /// Why, as a phrase: "its column specification isn't supported".
    std::string reason() const;
    /// "Shown as LaTeX: " and the reason, for the banner above the source.
    std::string message() const;

    friend bool operator==(const Unsupported&, const Unsupported&) = default;
};

}  // namespace quorbin::latex::projection::table
