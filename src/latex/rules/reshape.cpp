/*
 * Turns the insertion or deletion of one table row or column into a single edit of the LaTeX
 * source. A helper for each kind of change collects replacements at offsets within the chunk, or
 * gives nothing when the table does not fit what it can adapt. The replacements are then sorted,
 * merged and applied to a copy, and the table is read again from that copy. The edit is accepted
 * only when the row and column counts have changed by exactly the expected amount. Column changes
 * also go through rules, which renumbers or removes the rules that cover part of the columns.
 */
#include "latex/rules/reshape.h"

#include "latex/editing/lines.h"
#include "latex/projection/table/body.h"
#include "latex/rules/borders.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <map>

namespace quorbin::latex::rules::table::reshape {
namespace {

using projection::table::Cell;
using projection::table::Row;
using projection::table::Table;

constexpr std::string_view spans_several =
    "This cell spans several columns. Put the caret in a cell of one column to delete that column.";

/// The cell of `row` whose columns cover `column`, with its first column.
std::optional<std::pair<std::size_t, std::size_t>> covering(const Row& row, std::size_t column) {
    // Cells that span 1, 2 and 1 columns start at columns 0, 1 and 3, so column 2 gives cell 1
    // with first column 1, and column 4 gives nothing.
    std::size_t first = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const std::size_t span = row.cells[i].span();
        if (first <= column && column < first + span)
            return std::pair{i, first};
        first += span;
    }
    return std::nullopt;
}

// Rewrites just the count argument, leaving the format and the content as they stand. The caller
// must have checked that the cell has a multicolumn, since it is dereferenced here.
text::Piece count_piece(const Cell& cell, std::size_t count) {
    return {{cell.multicolumn->count.start.value(), cell.multicolumn->count.end.value()},
            std::to_string(count)};
}

// How a row sits on its source lines. Whether anything but blanks stands before its text or after
// its end decides if a change can work with whole lines or must stay inside one.
struct RowFacts {
    std::size_t text_start = 0;
    std::size_t line_start = 0;
    bool starts_line = false;
    std::size_t line_end = 0;
    bool ends_line = false;
    std::string_view indent;
    std::string_view line_break;
};

// The row must have at least one cell, because its first cell is read at once.
RowFacts facts(std::string_view text, const Row& row) {
    RowFacts result;
    const Cell& first = row.cells.front();
    std::size_t at = first.start.value();
    // The first cell's range may open with blanks and line breaks. Skipping them puts line_start
    // on the line that holds the row's text; a blank cell stops the search at its own end.
    while (at < first.end.value() && ascii::is_blank_or_break(text[at]))
        ++at;
    result.text_start = at;
    result.line_start = line_start(text, at);
    result.starts_line = ascii::all_blank(text.substr(result.line_start, at - result.line_start));
    result.line_end = text::line_stop(text, row.end.value());
    result.ends_line = ascii::all_blank(text.substr(row.end.value(), result.line_end - row.end.value()));
    const std::string_view lead = text.substr(result.line_start, at - result.line_start);
    // The search gives npos when the lead is nothing but blanks, and min turns that into the whole
    // lead.
    result.indent = lead.substr(0, std::min(lead.find_first_not_of(" \t"), lead.size()));
    result.line_break = editing::line_end_at(text, row.end.value());
    return result;
}

// Keeps inserted text apart from what follows it: no space when a blank or a line break is there
// already, one space otherwise, also at the end of the text.
std::string separator_at(std::string_view text, std::size_t at) {
    return at < text.size() && ascii::is_blank_or_break(text[at]) ? "" : " ";
}

// A row that has its side of the line to itself gets the new row on a line of its own, with the
// same indentation and line break. Where other source shares that side, the new row is put into
// the same line instead.
std::optional<std::vector<text::Piece>> insert_row(std::string_view text, const Table& table, std::size_t row,
                                                   bool below) {
    const Row& current = table.rows[row];
    const RowFacts fact = facts(text, current);
    std::string cells;
    // Counting from 1 gives one separator fewer than there are columns: three columns give two
    // ampersands.
    for (std::size_t i = 1; i < table.columns.size(); ++i)
        cells += " & ";
    // What follows the row's break and still belongs to the row, such as an \hline on the same
    // line. The new row repeats it only if the other rows agree.
    std::string trailing(
        text.substr(current.break_end.value(), current.end.value() - current.break_end.value()));
    // One row that differs is enough to drop the repeated text, since it is then no pattern of the
    // whole table.
    for (const Row& other : table.rows)
        if (text.substr(other.break_end.value(), other.end.value() - other.break_end.value()) != trailing)
            trailing.clear();
    // A row may end without a break of its own, as the last one of a table can. Then the two
    // positions are equal, and a break has to be added before another row can follow.
    const bool own_break = current.break_end > current.break_start;
    const std::string line = std::string(fact.indent) + cells + " \\\\" + trailing;
    // With all borders every row has a rule line of its own on each side, and so has the new one.
    const auto rule_line = [&](std::optional<std::string_view> neighbour) -> std::string {
        // A rule is added only beside a line that is exactly \hline. When the repeated trailing
        // text already brings an \hline, a second one would double the line.
        if (!neighbour || trim(*neighbour) != "\\hline" || trailing.contains("\\hline") ||
            borders::border_of(text, table) != static_cast<std::uint8_t>(BorderStyle::AllBorders))
            return "";
        return std::string(neighbour->substr(0, editing::line_indent(*neighbour))) + "\\hline";
    };
    std::vector<text::Piece> pieces;
    if (below && fact.ends_line) {
        // This break goes at the row's own break position, while the new row goes after the end of
        // the line, so they are two separate pieces.
        if (!own_break)
            pieces.push_back({Range::at(current.break_start.value()), " \\\\"});
        std::string rule;
        if (const auto next = editing::line_after(text, fact.line_end))
            rule = rule_line(text.substr(next->start, editing::line_end(text, next->start) - next->start));
        // The new rule goes between the current row and the new one. The \hline that was already
        // below then closes the new row.
        if (!rule.empty())
            rule = std::string(fact.line_break) + rule;
        pieces.push_back({Range::at(fact.line_end), rule + std::string(fact.line_break) + line});
    } else if (below) {
        // Something else follows on the line, so the new row is put directly after the current
        // one, with the missing break first if there is none.
        std::string inserted = own_break ? "" : " \\\\";
        inserted += " " + cells + " \\\\" + trailing + separator_at(text, current.end.value());
        pieces.push_back({Range::at(current.end.value()), inserted});
    } else if (fact.starts_line) {
        // Mirrors the case below: the existing \hline above now opens the new row, and the added
        // rule separates it from the current one.
        std::string rule = rule_line(editing::line_before(text, fact.line_start));
        if (!rule.empty())
            rule += fact.line_break;
        pieces.push_back({Range::at(fact.line_start), line + std::string(fact.line_break) + rule});
    } else {
        const std::size_t at = current.cells.front().start.value();
        pieces.push_back({Range::at(at), " " + cells + " \\\\" + trailing + separator_at(text, at)});
    }
    return pieces;
}

// Copies the specification of the column next to the insertion point, then gives each row either
// an empty cell or a wider \multicolumn. A single row that can take neither makes the whole change
// fail, so no partial result is returned.
std::optional<std::vector<text::Piece>> insert_column(std::string_view text, const Table& table,
                                                      std::size_t row, std::size_t cell, bool right) {
    const Row& current = table.rows[row];
    if (current.cells.empty() || cell >= current.cells.size())
        return std::nullopt;
    const std::size_t first = current.column_of(cell);
    const std::size_t last = first + current.cells[cell].span() - 1;
    // The column copied and the index of the new one differ by side. For a cell over columns 1 and
    // 2, right gives neighbour 2 and insertion 3, while left gives 1 and 1.
    const std::size_t neighbour = right ? last : first;
    const std::size_t insertion = right ? last + 1 : first;
    if (neighbour >= table.columns.size())
        return std::nullopt;
    const auto& column = table.columns[neighbour];
    const std::string_view spec_text =
        text.substr(column.start.value(), column.end.value() - column.start.value());
    std::vector<text::Piece> pieces;
    if (right) {
        // Bars after the column are copied with it, and the copy goes behind them: a column right
        // of the first in |c|c| adds c| and gives |c|c|c|.
        std::size_t at = column.end.value();
        while (at < table.spec.end.value() && text[at] == '|')
            ++at;
        pieces.push_back(
            {Range::at(at),
             std::string(spec_text) + std::string(text.substr(column.end.value(), at - column.end.value()))});
    } else {
        // The mirror case: the bars before the column are copied along and the copy goes in front
        // of them, so the left edge keeps its line.
        std::size_t at = column.start.value();
        while (at > table.spec.start.value() && text[at - 1] == '|')
            --at;
        pieces.push_back({Range::at(at),
                          std::string(text.substr(at, column.start.value() - at)) + std::string(spec_text)});
    }
    for (const Row& each : table.rows) {
        if (each.cells.empty())
            return std::nullopt;
        const auto found = covering(each, neighbour);
        if (!found)
            return std::nullopt;
        const auto [index, start] = *found;
        const Cell& covered = each.cells[index];
        const std::size_t span = covered.span();
        // A cell across the full width, such as a heading, grows even when the column is added at
        // its edge, so that it still spans the table.
        if (covered.multicolumn && span == table.columns.size()) {
            pieces.push_back(count_piece(covered, span + 1));
        } else if (right ? start + span > insertion : insertion > start) {
            // The new column falls strictly inside this cell, where no ampersand can go, so only
            // the count can take it up. A cell at columns 1 and 2 with insertion 2 reaches 3, past
            // the insertion, and its count becomes 3.
            if (!covered.multicolumn)
                return std::nullopt;
            pieces.push_back(count_piece(covered, span + 1));
        } else if (right) {
            // The ampersand normally goes at the cell's end, before the existing one. If a plain
            // cell has more than blanks between after and end, it goes before that text, which
            // then falls to the new cell.
            std::size_t at = covered.end.value();
            if (!covered.multicolumn &&
                !ascii::all_blank(
                    text.substr(covered.after.value(), covered.end.value() - covered.after.value())))
                at = covered.after.value();
            // Follows the spacing in use: a & b becomes a &  & b, while a&b becomes a&&b.
            const bool after_blank = at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t');
            pieces.push_back({Range::at(at), after_blank ? "&  " : "&"});
        } else if (index > 0) {
            // The position is just behind the ampersand before this cell, so the new empty cell
            // lies between that one and the added one.
            pieces.push_back({Range::at(covered.start.value()), "  &"});
        } else {
            // In a row's first cell the ampersand goes after the indentation, which leaves the row
            // aligned with the others.
            std::size_t at = covered.start.value();
            while (at < covered.end.value() && (text[at] == ' ' || text[at] == '\t'))
                ++at;
            pieces.push_back({Range::at(at), "& "});
        }
    }
    auto moved = rules(text, table.rules, {insertion, true});
    pieces.insert(pieces.end(), moved.begin(), moved.end());
    return pieces;
}

std::optional<std::vector<text::Piece>> delete_row(std::string_view text, const Table& table,
                                                   std::size_t row) {
    if (table.rows.size() <= 1)
        return std::nullopt;
    const Row& current = table.rows[row];
    const RowFacts fact = facts(text, current);
    if (fact.starts_line && fact.ends_line) {
        // Deleting up to the start of the next line takes the indentation and the line break too,
        // so no blank line is left. Without a next line the change is declined.
        const auto next = editing::line_after(text, fact.line_end);
        if (!next)
            return std::nullopt;
        return std::vector<text::Piece>{{{fact.line_start, next->start}, ""}};
    }
    if (fact.starts_line) {
        // More source follows on the line, so the indentation stays and one space after the row
        // goes: deleting the first row of two on a line moves the second to its place.
        const std::size_t end = current.end.value() < text.size() && text[current.end.value()] == ' '
                                    ? current.end.value() + 1
                                    : current.end.value();
        return std::vector<text::Piece>{{{fact.text_start, end}, ""}};
    }
    return std::vector<text::Piece>{{{current.cells.front().start.value(), current.end.value()}, ""}};
}

// Removes the column from the specification and one column's width from each row: a wide
// \multicolumn shrinks, another cell goes together with one ampersand.
std::optional<std::vector<text::Piece>> delete_column(std::string_view text, const Table& table,
                                                      std::size_t row, std::size_t cell) {
    const Row& current = table.rows[row];
    if (table.columns.size() <= 1 || cell >= current.cells.size())
        return std::nullopt;
    const std::size_t deleted = current.column_of(cell);
    if (deleted >= table.columns.size())
        return std::nullopt;
    const auto& column = table.columns[deleted];
    std::size_t spec_end = column.end.value();
    // The bars after the column go with it and those before it stay, so |c|r| without its second
    // column is |c|.
    while (spec_end < table.spec.end.value() && text[spec_end] == '|')
        ++spec_end;
    std::vector<text::Piece> pieces{{{column.start.value(), spec_end}, ""}};
    const bool bars = text.substr(table.spec.start.value(), table.spec.size().value()).contains('|');
    for (const Row& each : table.rows) {
        if (each.cells.empty())
            return std::nullopt;
        const auto found = covering(each, deleted);
        if (!found)
            return std::nullopt;
        const auto [index, start] = *found;
        const Cell& covered = each.cells[index];
        const std::size_t span = covered.span();
        if (covered.multicolumn && span == 2) {
            const auto& format = covered.multicolumn->column;
            // The column the cell still covers: the second of the two when the first is deleted,
            // otherwise the first.
            const std::size_t remaining = start == deleted ? start + 1 : start;
            const auto& under = table.columns[remaining];
            const bool braced = format.start.value() > 0 && text[format.start.value() - 1] == '{' &&
                                format.end.value() < text.size() && text[format.end.value()] == '}';
            const bool same = text.substr(format.start.value(), format.end.value() - format.start.value()) ==
                              text.substr(under.start.value(), under.end.value() - under.start.value());
            // A \multicolumn down to one column can be replaced by its content if the column would
            // set it the same way: equal format and no bars in the specification, as the command's
            // format replaces the column's bars as well. A centred cell over a remaining c column
            // is unwrapped; over an l column it stays with count 1.
            if (!bars && braced && same) {
                std::size_t from = covered.start.value();
                while (from < covered.end.value() && ascii::is_blank_or_break(text[from]))
                    ++from;
                // One past the content's end takes in the closing brace of the argument.
                pieces.push_back({{from, covered.content.end.value() + 1},
                                  std::string(text.substr(covered.content.start.value(),
                                                          covered.content.size().value()))});
            } else {
                pieces.push_back(count_piece(covered, 1));
            }
        } else if (covered.multicolumn && span > 2) {
            pieces.push_back(count_piece(covered, span - 1));
        } else if (index > 0) {
            // Starting at the previous cell's end removes the ampersand in front of this cell: a &
            // b & c without b is a & c.
            pieces.push_back({{each.cells[index - 1].end.value(), covered.end.value()}, ""});
        } else {
            // The first cell is removed together with the ampersand after it, so there must be a
            // second cell.
            if (each.cells.size() < 2)
                return std::nullopt;
            std::size_t from = covered.start.value();
            while (from < covered.end.value() && (text[from] == ' ' || text[from] == '\t'))
                ++from;
            // Ends behind that ampersand and one space, while the indentation before the cell
            // stays.
            std::size_t to = each.cells[1].start.value();
            if (to < text.size() && text[to] == ' ')
                ++to;
            pieces.push_back({{from, to}, ""});
        }
    }
    auto moved = rules(text, table.rules, {deleted, false});
    pieces.insert(pieces.end(), moved.begin(), moved.end());
    return pieces;
}

}  // namespace

// Works in two passes: the new range of each rule with a source is computed first, because
// deciding whether a line can go needs the outcome for its other rules. Ranges are zero-based with
// an exclusive end.
std::vector<text::Piece> rules(std::string_view text, std::span<const projection::table::Rule> rules,
                               ColumnChange change) {
    struct Moved {
        const projection::table::Rule* rule;
        std::size_t first;
        std::size_t end;
    };
    std::vector<Moved> moved;
    for (const auto& rule : rules) {
        if (!rule.source)
            continue;
        std::size_t first = rule.first_column;
        std::size_t end = rule.end_column;
        // A rule over 2-3 is held as 1 to 3. A column inserted at 1 moves it to 3-4, one at 2
        // widens it to 2-4, and one at 3 leaves it alone.
        if (change.inserted) {
            if (first >= change.column)
                ++first;
            if (end > change.column)
                ++end;
        } else {
            // Deleting column 0 moves 2-3 to 1-2, and deleting column 1 shrinks it to 2-2. A rule
            // over the deleted column alone ends with first equal to end, which marks it for
            // removal.
            if (first > change.column)
                --first;
            if (end > change.column)
                --end;
        }
        moved.push_back({&rule, first, end});
    }
    std::vector<text::Piece> pieces;
    std::map<std::size_t, bool> whole_lines;
    for (const Moved& each : moved) {
        const auto& source = *each.rule->source;
        if (each.first == each.rule->first_column && each.end == each.rule->end_column)
            continue;
        if (each.first < each.end) {
            // The source counts from one with an inclusive end, so just the first number needs one
            // added.
            pieces.push_back({projection::plain(source.columns),
                              std::to_string(each.first + 1) + "-" + std::to_string(each.end)});
            continue;
        }
        // Removed: with its line when nothing else stands there and no other rule on it survives.
        const std::size_t start = line_start(text, source.command.start.value());
        const std::size_t stop = text::line_stop(text, source.command.start.value());
        // A copy of the line in which the rule commands are blanked out, so that what remains is
        // source other than rules.
        std::string rest(text.substr(start, stop - start));
        bool survivor = false;
        for (const Moved& other : moved) {
            const auto& where = *other.rule->source;
            if (where.command.start.value() < start || where.command.end.value() > stop)
                continue;
            std::fill(rest.begin() + (where.command.start.value() - start),
                      rest.begin() + (where.command.end.value() - start), ' ');
            survivor = survivor || other.first < other.end;
        }
        if (ascii::all_blank(trim_end(rest, "\r")) && !survivor) {
            // Several removed rules may share a line, which must be deleted just once.
            if (!whole_lines.contains(start)) {
                whole_lines[start] = true;
                const auto next = editing::line_after(text, stop);
                pieces.push_back({{start, next ? next->start : text.size()}, ""});
            }
            continue;
        }
        // The line stays, so just the command goes, with the blanks before it.
        std::size_t from = source.command.start.value();
        while (from > start && (text[from - 1] == ' ' || text[from - 1] == '\t'))
            --from;
        pieces.push_back({{from, source.command.end.value()}, ""});
    }
    return pieces;
}

RuleOutcome reshape(std::string_view chunk_text, std::size_t chunk_offset, const Table& table,
                    std::size_t row, std::size_t cell, Shape shape) {
    if (row >= table.rows.size() || table.rows[row].cells.empty())
        return RuleOutcome::declined();
    const Row& current = table.rows[row];
    // A refusal carries a message for the user, unlike the declined outcomes. It comes before
    // delete_column, which would otherwise take the first column of the spanning cell.
    if (shape == Shape::DeleteColumn && cell < current.cells.size() && current.cells[cell].span() > 1)
        return RuleOutcome::refused(std::string(spans_several));

    std::optional<std::vector<text::Piece>> pieces;
    // The cell that gets the caret, as indexes into the table after the change.
    std::size_t target_row = row;
    std::size_t target_cell = cell;
    std::ptrdiff_t rows_change = 0;
    std::ptrdiff_t columns_change = 0;
    switch (shape) {
    case Shape::RowAbove:
    case Shape::RowBelow:
        pieces = insert_row(chunk_text, table, row, shape == Shape::RowBelow);
        target_row = shape == Shape::RowBelow ? row + 1 : row;
        rows_change = 1;
        break;
    case Shape::ColumnLeft:
    case Shape::ColumnRight:
        pieces = insert_column(chunk_text, table, row, cell, shape == Shape::ColumnRight);
        target_cell = shape == Shape::ColumnRight ? cell + 1 : cell;
        columns_change = 1;
        break;
    case Shape::DeleteRow:
        pieces = delete_row(chunk_text, table, row);
        // After the last of three rows is deleted, row 2 becomes row 1. The size test keeps the
        // unsigned subtraction from wrapping in a table of one row.
        target_row = std::min(row, table.rows.size() >= 2 ? table.rows.size() - 2 : 0);
        rows_change = -1;
        break;
    case Shape::DeleteColumn:
        pieces = delete_column(chunk_text, table, row, cell);
        target_cell = std::min(cell, table.columns.size() >= 2 ? table.columns.size() - 2 : 0);
        columns_change = -1;
        break;
    }
    if (!pieces)
        return RuleOutcome::declined();
    // The pieces for partial rules are appended last although their commands stand between rows,
    // so source order has to be restored before merging.
    std::ranges::sort(
        *pieces, [](const text::Piece& a, const text::Piece& b) { return a.range.start < b.range.start; });
    const auto edit = text::merged(chunk_text, *pieces);
    if (!edit)
        return RuleOutcome::declined();
    const std::string edited = after(chunk_text, *edit);
    // Signed, because a deletion makes the text shorter. Replacing 3 characters by 8 gives 5, and
    // the table's end moves by as much.
    const std::ptrdiff_t growth =
        static_cast<std::ptrdiff_t>(edit->text.size()) - static_cast<std::ptrdiff_t>(edit->range.size());
    const std::size_t end =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(table.span.end.value()) + growth);
    const auto grid = projection::table::read(
        std::string_view(edited).substr(table.span.start.value(), end - table.span.start.value()));
    // Reading the result back catches an edit whose source no longer parses as a table of the
    // intended size.
    if (!grid ||
        static_cast<std::ptrdiff_t>(grid->rows.size()) !=
            static_cast<std::ptrdiff_t>(table.rows.size()) + rows_change ||
        static_cast<std::ptrdiff_t>(grid->columns.size()) !=
            static_cast<std::ptrdiff_t>(table.columns.size()) + columns_change)
        return RuleOutcome::declined();
    const auto& new_row = grid->rows[std::min(target_row, grid->rows.size() - 1)];
    std::size_t caret = edit->range.start;
    // Cell positions are relative to the table's own text, so its start is added here, and the
    // chunk's offset below.
    if (!new_row.cells.empty())
        caret = table.span.start.value() +
                new_row.cells[std::min(target_cell, new_row.cells.size() - 1)].content.start.value();
    return RuleOutcome::edit(Edit{edit->text,
                                  {chunk_offset + edit->range.start, chunk_offset + edit->range.end},
                                  Range::at(chunk_offset + caret)});
}

}  // namespace quorbin::latex::rules::table::reshape
