/*
 * Turns table actions on LaTeX source into edits: inserting a float, realigning a column, deleting
 * a table, moving between cells. Apart from `wrap`, which works on plain text, the functions start
 * from a caret or a leaf role and resolve it through `cell` to a CellPlace, which ties a grid to
 * its chunk. Grid positions are relative to the chunk, so the chunk's offset is added before an
 * edit leaves. Shape, border and caption changes are handed on to their own modules. `wrap` and
 * `align_column` read the resulting table again and refuse when it is not the grid they meant to
 * make.
 */
#include "latex/rules/table.h"

#include "latex/editing/blocks.h"
#include "latex/editing/lines.h"
#include "latex/projection/lexer.h"
#include "latex/projection/table/body.h"
#include "latex/rules/borders.h"
#include "latex/rules/keys.h"
#include "latex/rules/reshape.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <ranges>

namespace quorbin::latex::rules::table {
namespace {

constexpr std::string_view does_not_fit = "The selection does not fit in one cell of a table.";

/// Whether a line other than the first and the last is blank: a paragraph break, which no cell can hold.
bool holds_paragraph_break(std::string_view selected) {
    // Splitting `a\n\nb` gives `a`, an empty line and `b`, and the middle one counts as a break;
    // `\na\n` has blanks just at its ends and passes. The size test comes first because
    // `lines.size() - 2` is unsigned and would wrap for a single line.
    std::vector<std::string_view> lines;
    for (const auto line : selected | std::views::split('\n'))
        lines.emplace_back(line.begin(), line.end());
    return lines.size() > 2 &&
           std::ranges::any_of(lines | std::views::drop(1) | std::views::take(lines.size() - 2), is_blank);
}

}  // namespace

Result<editing::Edit> wrap(std::string_view text, Range selection, std::size_t rows, std::size_t columns,
                           editing::FloatEnv environment) {
    // Clamped so that `substr` below cannot throw on a selection past the end of the text.
    const Range within{std::min(selection.start, text.size()), std::min(selection.end, text.size())};
    if (holds_paragraph_break(text.substr(within.start, within.end - within.start)))
        return fail("{}", does_not_fit);

    editing::Edit edit =
        editing::placed(text, within, editing::table(rows, columns, environment), editing::BlockKind::Float);
    const size_t begin = edit.text.find("\\begin{tabular}");
    constexpr std::string_view end_tag = "\\end{tabular}";
    // Searched from `begin`, so the slice runs to the first closing tag after the opening one.
    // Selected text that holds an `\end{tabular}` of its own cuts the slice short, and the reading
    // below has to judge it.
    const size_t end = begin == std::string::npos ? std::string::npos : edit.text.find(end_tag, begin);
    if (end == std::string::npos)
        return fail("{}", does_not_fit);
    const auto grid =
        projection::table::read(std::string_view(edit.text).substr(begin, end + end_tag.size() - begin));
    // The selected text now sits in the first cell, where a `\\` could split a row: 3 rows read
    // where 2 were asked for is a refusal.
    if (!grid || grid->rows.size() != rows || grid->columns.size() != columns)
        return fail("{}", does_not_fit);
    return edit;
}

}  // namespace quorbin::latex::rules::table

namespace quorbin::latex::rules::table {
namespace {

using projection::ConstructRole;
using projection::table::Align;

// Empty when the caret's leaf is anything but a cell, which `command` turns into a declined
// outcome and `column_align` into `no_cell`.
std::optional<CellPlace> cell_at(const projection::Projection& projection, std::size_t caret) {
    const auto context = keys::context(projection, caret);
    const auto* where = context ? std::get_if<projection::leaf_role::Cell>(&context->role) : nullptr;
    if (!where)
        return std::nullopt;
    return cell(projection, context->chunk, *where);
}

// `align_column` dereferences the result unchecked, so a further alignment needs a case here.
std::optional<char> letter_of(Align align) {
    switch (align) {
    case Align::Left: return 'l';
    case Align::Center: return 'c';
    case Align::Right: return 'r';
    }
    return std::nullopt;
}

bool is_alignment_letter(char c) {
    return c == 'l' || c == 'c' || c == 'r';
}

/// The cell's whole text selected.
Edit select_cell(const CellPlace& place, std::size_t row, std::size_t cell) {
    // Indexes without checks: callers pass a row and cell they have just found in this grid.
    const auto& content = place.table->table.rows[row].cells[cell].content;
    return Edit::select(
        {place.chunk_offset + content.start.value(), place.chunk_offset + content.end.value()});
}

// Replaces the single letter of the column's specification, first in a copy of the chunk. Declines
// when the column is already aligned so, or when its specification is not a plain l, c or r, as in
// `p{3cm}`, where swapping one letter would leave the width argument behind.
RuleOutcome align_column(const CellPlace& place, Align align, std::size_t caret) {
    const auto& grid = place.table->table;
    const auto* column = aligner(grid, place.row, place.cell);
    if (!column || column->align == align || column->letter.value() >= place.chunk_text.size() ||
        !is_alignment_letter(place.chunk_text[column->letter.value()]))
        return RuleOutcome::declined();
    const std::string letter(1, *letter_of(align));
    const std::string edited =
        after(place.chunk_text, insert(column->letter.value(), column->letter.value() + 1, letter));
    // The old span still fits the edited text because one byte replaced one byte.
    const auto reread = projection::table::read(
        std::string_view(edited).substr(grid.span.start.value(), grid.span.size().value()));
    if (!reread || reread->rows.size() != grid.rows.size() || reread->columns.size() != grid.columns.size())
        return RuleOutcome::declined();
    // The same shape is not enough: the cell's column must also read back with the new alignment.
    const auto* now = aligner(*reread, place.row, place.cell);
    if (!now || now->align != align)
        return RuleOutcome::declined();
    // The caret keeps its offset, since the edit does not change the length of the source.
    const std::size_t at = place.chunk_offset + column->letter.value();
    return RuleOutcome::edit(Edit{letter, {at, at + 1}, Range::at(caret)});
}

// Line breaks count as blank too, because `delete_table` passes the preceding line together with
// its break. Empty text is blank.
bool blank_lines(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return ascii::is_blank_or_break(c); });
}

RuleOutcome delete_table(const projection::Projection& projection, const CellPlace& place) {
    const std::string_view source = projection.source();
    const auto& grid = place.table->table;
    Range range{place.chunk_offset + grid.span.start.value(), place.chunk_offset + grid.span.end.value()};
    // Takes in the float around the tabular, so that no empty float with its caption is left
    // behind.
    for (const auto& entry : place.view->constructs) {
        if (entry.construct && entry.construct->role == ConstructRole::TableFloat &&
            place.chunk_offset + entry.start.value() <= range.start &&
            range.end <= place.chunk_offset + entry.end.value()) {
            range = {place.chunk_offset + entry.start.value(), place.chunk_offset + entry.end.value()};
            break;
        }
    }
    const std::size_t first_line = line_start(source, range.start);
    const std::size_t last_stop = text::line_stop(source, range.end);
    // Whole lines go only when nothing but blanks shares them with the table; otherwise the text
    // beside it stays and the range is left exact.
    if (ascii::all_blank(source.substr(first_line, range.start - first_line)) &&
        ascii::all_blank(source.substr(range.end, last_stop - range.end))) {
        const auto next = editing::line_after(source, range.end);
        Range whole{first_line, next ? next->start : source.size()};
        const bool blank_before =
            first_line == 0 || blank_lines(source.substr(line_start(source, first_line - 1),
                                                         first_line - line_start(source, first_line - 1)));
        // With a blank line on both sides, the one after goes too: `a`, blank, table, blank, `b`
        // becomes `a`, blank, `b`. At the start of the source the blank line after the table goes
        // as well.
        if (blank_before && whole.end < source.size()) {
            const std::size_t stop = text::line_stop(source, whole.end);
            if (blank_lines(source.substr(whole.end, stop - whole.end))) {
                const auto after_blank = editing::line_after(source, whole.end);
                whole.end = after_blank ? after_blank->start : source.size();
            }
        }
        range = whole;
    }
    // Tested on the final range, since removing half of a group or environment would break the
    // source around it.
    if (!projection::balanced(source.substr(range.start, range.size())))
        return RuleOutcome::declined();
    return RuleOutcome::edit(insert(range.start, range.end, ""));
}

}  // namespace

// Turns the indices of a leaf role into pointers and offsets, checking chunk, table and row. The
// cell index is not checked here; `step` and `enter` test it themselves.
std::optional<CellPlace> cell(const projection::Projection& projection, std::size_t chunk,
                              const projection::leaf_role::Cell& where) {
    if (chunk >= projection.chunks().size())
        return std::nullopt;
    auto view = projection.view(chunk);
    if (where.table >= view->tables.size())
        return std::nullopt;
    const auto* table = &view->tables[where.table];
    if (where.row >= table->table.rows.size())
        return std::nullopt;
    const auto& span = projection.chunks()[chunk].span;
    // `table` points into the view, and moving the shared pointer leaves the view where it is, so
    // the pointer holds as long as the CellPlace does.
    return CellPlace{projection.text(chunk), span.start.value(), table, where.row, where.cell,
                     std::move(view)};
}

const projection::table::Column* aligner(const projection::table::Table& table, std::size_t row,
                                         std::size_t cell) {
    if (row >= table.rows.size())
        return nullptr;
    // A merged cell covers several columns, so a cell's index in its row need not be its column.
    const std::size_t column = table.rows[row].column_of(cell);
    return column < table.columns.size() ? &table.columns[column] : nullptr;
}

RuleOutcome command(const projection::Projection& projection, std::size_t caret,
                    const TableCommand& command) {
    const auto place = cell_at(projection, caret);
    if (!place)
        return RuleOutcome::declined();
    if (const auto* align = std::get_if<Align>(&command.value))
        return align_column(*place, *align, caret);
    if (std::holds_alternative<TableCommand::DeleteTable>(command.value))
        return delete_table(projection, *place);
    if (const auto* shape = std::get_if<Shape>(&command.value))
        return reshape::reshape(place->chunk_text, place->chunk_offset, place->table->table, place->row,
                                place->cell, *shape);
    const auto as_outcome = [](std::optional<Edit> edit) {
        return edit ? RuleOutcome::edit(*std::move(edit)) : RuleOutcome::declined();
    };
    if (const auto* style = std::get_if<BorderStyle>(&command.value))
        return as_outcome(borders::set_borders(place->chunk_text, place->chunk_offset, place->table->table,
                                               place->row, place->cell, *style));
    // The last alternative is taken untested, as the four others have returned by now. A new
    // alternative needs its own branch above, or `std::get` throws.
    const auto where = std::get<CaptionPlace>(command.value);
    const std::size_t chunk = projection.chunk_at(projection::At{caret});
    return as_outcome(caption::set_caption_pos(projection, chunk, place->chunk_text, place->chunk_offset,
                                               place->table->table, where, caret));
}

std::uint8_t column_align(const projection::Projection& projection, std::size_t caret) {
    const auto place = cell_at(projection, caret);
    if (!place)
        return no_cell;
    const auto* column = aligner(place->table->table, place->row, place->cell);
    // The same letter test as in `align_column`, so a column shown as `set_width` is one that it
    // declines to change.
    if (!column || column->letter.value() >= place->chunk_text.size() ||
        !is_alignment_letter(place->chunk_text[column->letter.value()]))
        return set_width;
    return static_cast<std::uint8_t>(column->align);
}

RuleOutcome step(const projection::Projection& projection, std::size_t chunk,
                 const projection::leaf_role::Cell& where, std::size_t caret, bool backwards) {
    const auto place = cell(projection, chunk, where);
    if (!place)
        return RuleOutcome::declined();
    const auto& rows = place->table->table.rows;
    // The cells in reading order: rows of 2 and 1 cells give (0,0), (0,1), (1,0), so Tab from
    // (0,1) at index 1 goes to (1,0).
    std::vector<std::pair<std::size_t, std::size_t>> flat;
    std::optional<std::size_t> index;
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t cell = 0; cell < rows[row].cells.size(); ++cell) {
            if (row == where.row && cell == where.cell)
                index = flat.size();
            flat.emplace_back(row, cell);
        }
    if (!index)
        return RuleOutcome::declined();
    // An edit that changes no text, as opposed to a declined outcome; it answers Shift+Tab in the
    // first cell.
    const Edit stay = Edit::select(Range::at(caret));
    if (backwards) {
        if (*index == 0)
            return RuleOutcome::edit(stay);
        const auto [row, cell] = flat[*index - 1];
        return RuleOutcome::edit(select_cell(*place, row, cell));
    }
    if (*index + 1 >= flat.size()) {
        // Tab in the last cell asks for a new row below; if that yields no edit, the caret stays.
        const auto added = reshape::reshape(place->chunk_text, place->chunk_offset, place->table->table,
                                            where.row, 0, Shape::RowBelow);
        return added.as_edit() ? added : RuleOutcome::edit(stay);
    }
    const auto [row, cell] = flat[*index + 1];
    return RuleOutcome::edit(select_cell(*place, row, cell));
}

RuleOutcome enter(const projection::Projection& projection, std::size_t chunk,
                  const projection::leaf_role::Cell& where, std::size_t caret, bool upwards) {
    const auto place = cell(projection, chunk, where);
    // `cell` has already vouched for the row, so indexing it is valid once `place` is known to be
    // set.
    if (!place || where.cell >= place->table->table.rows[where.row].cells.size())
        return RuleOutcome::declined();
    const auto& rows = place->table->table.rows;
    const std::size_t column = rows[where.row].column_of(where.cell);
    const Edit stay = Edit::select(Range::at(caret));
    if (upwards && where.row == 0)
        return RuleOutcome::edit(stay);
    if (!upwards && where.row + 1 >= rows.size()) {
        const auto added = reshape::reshape(place->chunk_text, place->chunk_offset, place->table->table,
                                            where.row, column, Shape::RowBelow);
        return added.as_edit() ? added : RuleOutcome::edit(stay);
    }
    // Neither direction can leave the grid: the first row upwards and the last row downwards have
    // returned above.
    const std::size_t target = upwards ? where.row - 1 : where.row + 1;
    std::size_t first = 0;
    // Matches by grid column, not by cell index. From column 2 into a row whose cells span 2 and
    // 1, the first covers columns 0 and 1, so the second is selected. A row that ends before the
    // column declines.
    for (std::size_t cell = 0; cell < rows[target].cells.size(); ++cell) {
        const std::size_t span = rows[target].cells[cell].span();
        if (first <= column && column < first + span)
            return RuleOutcome::edit(select_cell(*place, target, cell));
        first += span;
    }
    return RuleOutcome::declined();
}

}  // namespace quorbin::latex::rules::table

namespace quorbin::latex::rules::table::text {

// A piece carries no selection, so its edit gets a caret at the start of its range.
std::optional<Edit> merged(std::string_view text, std::span<const Piece> pieces) {
    std::vector<Edit> edits;
    for (const Piece& piece : pieces)
        edits.push_back(Edit{piece.text, piece.range, Range::at(piece.range.start)});
    return merge(text, edits);
}

std::size_t line_stop(std::string_view text, std::size_t offset) {
    const std::size_t feed = line_end(text, offset);
    // For `ab\r\n` from offset 0 the feed is at 3 and the result is 2. From offset 3 it stays 3:
    // the result never falls before `offset`, which keeps the lengths that `delete_table`
    // subtracts from going below zero.
    return feed > offset && text[feed - 1] == '\r' ? feed - 1 : feed;
}

}  // namespace quorbin::latex::rules::table::text
