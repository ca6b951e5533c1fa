/*
 * Keeps the positions of a parsed grid in step with its source and answers a few questions about
 * that grid. `shifted` adds one offset to the positions of a table that moves as a whole, while
 * `edited` moves just those behind an edit inside one cell, so a new position field has to be
 * considered in both. The math query goes back to a column's source through the stored positions,
 * so its `text` has to be the one they refer to. `Unsupported` turns a refusal into a phrase.
 */
#include "latex/projection/table/layout.h"

#include <fmt/format.h>

namespace quorbin::latex::projection::table {

namespace {

void shift(Column& column, Local offset) {
    column.start += offset;
    column.end += offset;
    column.letter += offset;
}

/// Whether `text` holds `prefix`, `inner` and a closing brace in a row.
bool holds(std::string_view text, std::string_view prefix, std::string_view inner) {
    // Tries each occurrence of `prefix`, since a column may have several decorations: with
    // `>{\bfseries}>{$}c` and `$`, the first fails and the second matches. The brace must follow
    // `inner` at once, so `>{$\displaystyle}` doesn't match `$`.
    for (auto at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        const auto rest = text.substr(at + prefix.size());
        if (rest.starts_with(inner) && rest.substr(inner.size()).starts_with('}')) {
            return true;
        }
    }
    return false;
}

}  // namespace

Table Table::edited(Local at, Local old_end, std::ptrdiff_t by) const {
    // `by` is negative when the edit shortens the text, so the sum is made in signed arithmetic.
    const auto moved = [&](Local p) {
        return Local{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(p.value()) + by)};
    };
    // A start at the edit stays before what was typed there; an end at it follows it.
    const auto start = [&](Local p) { return p <= at ? p : moved(p); };
    // Typing one byte into an empty cell at 20 gives `at` 20, `old_end` 20 and `by` 1: the
    // content's start stays 20 and its end becomes 21, which puts the byte inside the content.
    const auto end = [&](Local p) { return p >= old_end ? moved(p) : p; };
    const auto range = [&](LocalRange r) { return LocalRange{start(r.start), end(r.end)}; };
    const auto column = [&](Column& c) {
        c.start = start(c.start);
        c.end = end(c.end);
        c.letter = start(c.letter);
    };
    // The table's own columns are copied as they are: their source is in the specification, in
    // front of every cell.
    Table table = *this;
    table.span = range(table.span);
    table.spec = range(table.spec);
    for (auto& row : table.rows) {
        row.break_start = end(row.break_start);
        row.break_end = end(row.break_end);
        row.end = end(row.end);
        for (auto& cell : row.cells) {
            cell.start = start(cell.start);
            cell.end = end(cell.end);
            cell.content = range(cell.content);
            cell.after = end(cell.after);
            if (cell.multicolumn) {
                cell.multicolumn->count = range(cell.multicolumn->count);
                column(cell.multicolumn->column);
            }
        }
    }
    for (auto& rule : table.rules) {
        // Only a partial rule has positions. A full one is placed by its row count, which an edit
        // inside a cell leaves alone.
        if (rule.source) {
            rule.source->command = range(rule.source->command);
            rule.source->columns = range(rule.source->columns);
        }
    }
    return table;
}

Table Table::shifted(Local offset) const& {
    // The copy is a temporary, so this picks the overload below rather than calling itself.
    return Table(*this).shifted(offset);
}

Table Table::shifted(Local offset) && {
    Table table = std::move(*this);
    table.span = table.span + offset;
    table.spec = table.spec + offset;
    for (auto& column : table.columns) {
        shift(column, offset);
    }
    for (auto& row : table.rows) {
        row.break_start += offset;
        row.break_end += offset;
        row.end += offset;
        for (auto& cell : row.cells) {
            cell.start += offset;
            cell.end += offset;
            cell.content = cell.content + offset;
            cell.after += offset;
            if (cell.multicolumn) {
                cell.multicolumn->count = cell.multicolumn->count + offset;
                shift(cell.multicolumn->column, offset);
            }
        }
    }
    for (auto& rule : table.rules) {
        if (rule.source) {
            rule.source->command = rule.source->command + offset;
            rule.source->columns = rule.source->columns + offset;
        }
    }
    return table;
}

bool sets_math(std::string_view column, std::string_view open, std::string_view close) {
    return holds(column, ">{", open) && holds(column, "<{", close);
}

std::size_t Row::column_of(std::size_t cell) const {
    // With spans 1, 2 and 1, cell 2 starts at column 3. An index past the last cell gives the sum
    // of all spans.
    std::size_t column = 0;
    for (std::size_t i = 0; i < cell && i < cells.size(); ++i)
        column += cells[i].span();
    return column;
}

bool Table::in_math_column(std::string_view text, std::size_t row, std::size_t cell) const {
    if (row >= rows.size() || cell >= rows[row].cells.size()) {
        return false;
    }
    const auto& cells = rows[row].cells;
    const Column* column = nullptr;
    // A `\multicolumn` replaces the decorations of the columns it covers with those of its own
    // column.
    if (cells[cell].multicolumn) {
        column = &cells[cell].multicolumn->column;
    } else {
        const std::size_t index = rows[row].column_of(cell);
        if (index >= columns.size()) {
            return false;
        }
        column = &columns[index];
    }
    // Positions that don't fit `text` give false instead of a slice outside it.
    if (column->start > column->end || column->end.value() > text.size()) {
        return false;
    }
    const auto source = local_slice(text, {column->start, column->end});
    // `\ensuremath` counts without a closing half; `$` and `\(` need theirs in a `<{...}`.
    return holds(source, ">{", "\\ensuremath") || sets_math(source, "$", "$") ||
           sets_math(source, "\\(", "\\)");
}

// The pointers lead into `rules`, so they hold only while this table lives and that vector isn't
// changed.
std::vector<const Rule*> Table::partial_rules() const {
    std::vector<const Rule*> partial;
    for (const auto& rule : rules) {
        if (rule.source) {
            partial.push_back(&rule);
        }
    }
    return partial;
}

std::string Unsupported::reason() const {
    // There is no default case, so compilers that warn about unhandled enumerators can point to a
    // new kind without a phrase. The return after the switch serves values outside the
    // enumeration.
    switch (kind) {
    case Kind::Command:
        if (name == "multirow") {
            return "cells merged across rows (\\multirow) aren't supported yet";
        }
        return fmt::format("\\{} isn't supported", name);
    case Kind::Comment: return "a comment inside it isn't supported";
    case Kind::Other: return name;
    case Kind::Environment: return "an environment in a cell isn't supported";
    case Kind::ColumnSpec: return "its column specification isn't supported";
    case Kind::RowCells: return fmt::format("row {} has {} cells for {} columns", row, cells, columns);
    case Kind::Unclosed: return "a brace or formula in a cell isn't closed";
    case Kind::Misplaced: return "a separator or rule is where a grid has no place for it";
    case Kind::RowLines:
        return "its rows must start on the line after \\begin, and \\end must have its own line";
    case Kind::MulticolumnShape:
        return "a \\multicolumn must be a whole cell, with its arguments on one line";
    case Kind::PartialRule: return "a \\cmidrule or \\cline names columns the table doesn't have";
    }
    return name;
}

std::string Unsupported::message() const {
    return fmt::format("Shown as LaTeX: {}", reason());
}

}  // namespace quorbin::latex::projection::table
