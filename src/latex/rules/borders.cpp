/*
 * Restyles a table's borders and moves its float's caption by computing replacement text for the
 * source. `set_borders` uses `border_of` to skip a table already in the wanted style, rewrites the
 * column specification and the table body separately, merges the changed pieces into one edit and
 * reads the result back as a table before returning it. `set_caption_pos` finds the caption
 * through `locate`, then cuts its whole lines and pastes them on the other side of the table.
 * Table and construct positions are relative to the chunk text; `chunk_offset` is added only when
 * the final `Edit` is built. Whatever cannot be rewritten line by line yields nothing.
 */
#include "latex/rules/borders.h"

#include "latex/editing/lines.h"
#include "latex/projection/lexer.h"
#include "latex/projection/table/body.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::latex::rules::table::borders {
namespace {

using projection::table::Row;
using projection::table::Rule;
using projection::table::Table;

/// The text of the `\begin` line after the specification, without the full-width rules on it.
std::string without_full_rules(std::string_view text) {
    std::string result(text);
    for (const std::string_view rule : {"\\hline", "\\toprule", "\\midrule", "\\bottomrule"}) {
        for (std::size_t at = result.find(rule); at != std::string::npos; at = result.find(rule, at)) {
            // A rule name must end where the match ends: when a letter follows, the match is the
            // start of a longer command, so it stays and the search resumes behind it.
            const std::size_t end = at + rule.size();
            if (end < result.size() && ascii::is_alpha(static_cast<unsigned char>(result[end]))) {
                at = end;
                continue;
            }
            // The blanks in front of the rule go with it, so ` \hline\hline` becomes an empty
            // string. The search then resumes at `from`, where a rule that directly followed now
            // begins.
            std::size_t from = at;
            while (from > 0 && (result[from - 1] == ' ' || result[from - 1] == '\t'))
                --from;
            result.erase(from, end - from);
            at = from;
        }
    }
    return result;
}

// The row's source from its first cell up to and including its row break, or up to its last cell
// when it has none. Leading line breaks and indentation are dropped because `set_borders` writes
// its own.
std::string row_text(std::string_view text, const Row& row) {
    const auto& first = row.cells.front();
    std::size_t start = first.start.value();
    while (start < text.size() && (text[start] == '\n' || text[start] == '\r'))
        ++start;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    std::size_t end = 0;
    if (row.break_end > row.break_start) {
        end = row.break_end.value();
    } else {
        // Without a break, the row normally ends with the last cell's content, which leaves out
        // what trails it. An empty or multicolumn cell is taken to the cell's own end instead,
        // less the line breaks there.
        const auto& last = row.cells.back();
        if (last.content.empty() || last.multicolumn) {
            end = last.end.value();
            while (end > start && (text[end - 1] == '\n' || text[end - 1] == '\r'))
                --end;
        } else {
            end = last.content.end.value();
        }
    }
    // The start may have moved past the end while skipping blanks in an empty row; the `max` then
    // gives an empty string instead of an unsigned wrap to a huge length.
    return std::string(text.substr(start, std::max(end, start) - start));
}

}  // namespace

// Tells the style by presence alone: bars in the specification, and full-width rules from the
// closing brace to the end of the table, the rest of the `\begin` line included. One `\hline` is
// enough to count. `\cmidrule` does not contain `\midrule` with its backslash, so partial rules do
// not make a table Booktabs.
std::uint8_t border_of(std::string_view text, const Table& table) {
    const bool bars = text.substr(table.spec.start.value(), table.spec.size().value()).contains('|');
    const std::string_view body =
        text.substr(table.spec.end.value() + 1,
                    table.span.end.value() - std::min(table.span.end.value(), table.spec.end.value() + 1));
    const bool hline = body.contains("\\hline");
    // Booktabs rules next to bars or an `\hline` fit no single style. The same holds below for
    // bars without an `\hline`.
    if (body.contains("\\toprule") || body.contains("\\midrule") || body.contains("\\bottomrule"))
        return !bars && !hline ? static_cast<std::uint8_t>(BorderStyle::Booktabs) : mixed;
    if (bars)
        return hline ? static_cast<std::uint8_t>(BorderStyle::AllBorders) : mixed;
    return static_cast<std::uint8_t>(hline ? BorderStyle::HorizontalLines : BorderStyle::NoBorders);
}

// Braces are counted so that a bar inside an argument survives: `|l|@{|}c` becomes `l@{|}c`. The
// depth never falls below zero, since after a stray closing brace a negative depth would protect
// all the bars that follow.
std::string without_bars(std::string_view spec) {
    std::string result;
    int depth = 0;
    for (const char c : spec) {
        if (c == '{')
            ++depth;
        else if (c == '}')
            depth = std::max(0, depth - 1);
        if (c == '|' && depth == 0)
            continue;
        result += c;
    }
    return result;
}

// Rebuilds the specification and the body from the parsed table, then proves the result by parsing
// it again. The row and cell indexes only decide where the caret lands.
std::optional<Edit> set_borders(std::string_view text, std::size_t chunk_offset, const Table& table,
                                std::size_t row_index, std::size_t cell_index, BorderStyle style) {
    if (border_of(text, table) == static_cast<std::uint8_t>(style) || table.rows.empty() ||
        table.rows.front().cells.empty())
        return std::nullopt;
    const bool all = style == BorderStyle::AllBorders;

    // The specification, gap by gap.
    std::string spec;
    std::size_t at = table.spec.start.value();
    // There is one gap more than there are columns: before the first, between neighbours and after
    // the last. The column texts themselves are copied unchanged.
    for (std::size_t i = 0; i <= table.columns.size(); ++i) {
        const std::size_t gap_end =
            (i < table.columns.size() ? table.columns[i].start : table.spec.end).value();
        const std::string_view raw = text.substr(at, gap_end - at);
        std::string gap = without_bars(raw);
        const bool last = i == table.columns.size();
        // Each gap gets exactly one bar, so `l c r` becomes `|l|c|r|`. Gaps after the first are
        // trimmed so that the old spacing does not stay beside the bar.
        if (all) {
            if (i > 0)
                gap = std::string(trim(gap));
            spec += last ? gap + "|" : "|" + gap;
        } else {
            // A gap between two columns that held nothing but bars becomes one space, so `|l|c|r|`
            // turns into `l c r`. At the outer edges it becomes empty.
            spec += !last && i > 0 && gap.empty() && !raw.empty() ? " " : gap;
        }
        if (!last) {
            spec += text.substr(table.columns[i].start.value(),
                                table.columns[i].end.value() - table.columns[i].start.value());
            at = table.columns[i].end.value();
        }
    }

    const std::size_t spec_close = table.spec.end.value();
    // The body is replaced as whole lines, so the `\begin` line must end inside the table; a table
    // written on a single line is refused.
    const std::size_t feed = text.find('\n', spec_close);
    if (feed == std::string_view::npos || feed >= table.span.end.value())
        return std::nullopt;
    const std::size_t body_start = feed + 1;
    // The start of the line that holds the tabular's `\end`.
    const std::size_t end_command = text.rfind("\\end", table.span.end.value());
    if (end_command == std::string_view::npos)
        return std::nullopt;
    const std::size_t body_end = line_start(text, end_command);
    if (body_end < body_start)
        return std::nullopt;

    // The line where the first cell begins sets the indentation and the line end for every line
    // written below, so a body with mixed indentation comes out uniform.
    const std::size_t first_cell = table.rows.front().cells.front().start.value();
    const std::string indent(text.substr(line_start(text, first_cell),
                                         editing::line_indent(text.substr(line_start(text, first_cell)))));
    const std::string line_end(editing::line_end_at(text, first_cell));
    const auto rule_line = [&](std::string_view command) { return indent + std::string(command) + line_end; };

    std::vector<const Rule*> partial;
    for (const auto& rule : table.rules)
        if (rule.source)
            partial.push_back(&rule);
    // Partial rules between `from` and `to`: those on `from`'s line go there, the rest on lines of their own.
    const auto kept = [&](std::size_t from, std::size_t to, std::string& same_line, std::string& own_lines) {
        // Rules that shared a source line stay together on one line. A group is closed as soon as
        // the line changes, so this relies on `partial` listing the rules of one line next to each
        // other.
        std::vector<std::vector<std::string_view>> groups;
        std::optional<std::size_t> group_line;
        for (const Rule* rule : partial) {
            const auto& where = rule->source->command;
            if (where.start.value() < from || where.end.value() > to)
                continue;
            const std::string_view command = text.substr(where.start.value(), where.size().value());
            if (!text.substr(from, where.start.value() - from).contains('\n')) {
                same_line += " ";
                same_line += command;
                continue;
            }
            const std::size_t line = line_start(text, where.start.value());
            if (!group_line || *group_line != line) {
                groups.emplace_back();
                group_line = line;
            }
            groups.back().push_back(command);
        }
        for (const auto& group : groups) {
            own_lines += indent;
            for (std::size_t i = 0; i < group.size(); ++i)
                own_lines += (i ? " " : "") + std::string(group[i]);
            own_lines += line_end;
        }
    };

    // The body is written anew in source order: top rule, partial rules above the first row, then
    // each row with what follows it. What stands between two rows is carried over only through
    // `kept`.
    std::string body;
    if (style == BorderStyle::AllBorders || style == BorderStyle::HorizontalLines)
        body += rule_line("\\hline");
    else if (style == BorderStyle::Booktabs)
        body += rule_line("\\toprule");
    {
        std::string same, own;
        kept(body_start, table.rows.front().cells.front().start.value(), same, own);
        body += own;
    }
    const std::size_t rows = table.rows.size();
    for (std::size_t i = 0; i < rows; ++i) {
        const Row& row = table.rows[i];
        if (row.cells.empty())
            return std::nullopt;
        const bool last = i + 1 == rows;
        std::string line = indent;
        const std::string row_source = row_text(text, row);
        // An empty first cell leaves the row starting with its separator; the extra space keeps
        // that separator off the indentation.
        if (row_source.starts_with('&'))
            line += " ";
        line += row_source;
        // A rule or another row can only follow a finished row, so a missing `\\` is added. Only
        // the last row of a table without borders may go without it.
        if (row.break_end <= row.break_start && !(last && style == BorderStyle::NoBorders))
            line += " \\\\";
        std::string same, own;
        const std::size_t next = last ? body_end : table.rows[i + 1].cells.front().start.value();
        // Looks from the end of this row to the first cell of the next, or to the `\end` line
        // after the last row, so each stretch between rows is searched once.
        kept((row.break_end > row.break_start ? row.break_end : row.cells.back().end).value(), next, same,
             own);
        body.append(line).append(same).append(line_end).append(own);
        // With three rows, `HorizontalLines` gives a rule at the top, after row one and after row
        // three, while `AllBorders` has one after every row. A single row gets only the top and
        // bottom rules, as it has no header to set apart.
        if (all || (style == BorderStyle::HorizontalLines && ((i == 0 && rows > 1) || last)))
            body += rule_line("\\hline");
        else if (style == BorderStyle::Booktabs && i == 0 && rows > 1)
            body += rule_line("\\midrule");
        if (style == BorderStyle::Booktabs && last)
            body += rule_line("\\bottomrule");
    }

    // Only parts that really change become pieces, and they are added in source order:
    // specification, rest of the `\begin` line, body. If none differs there is no edit.
    std::vector<text::Piece> pieces;
    if (spec != text.substr(table.spec.start.value(), table.spec.size().value()))
        pieces.push_back({projection::plain(table.spec), spec});
    // Full-width rules written on the `\begin` line would double the new top rule.
    const std::size_t begin_tail = spec_close + 1;
    // The carriage return of a CRLF line end stays outside the replaced range, so the line end
    // survives.
    const std::size_t begin_tail_end = feed > begin_tail && text[feed - 1] == '\r' ? feed - 1 : feed;
    const std::string_view tail = text.substr(begin_tail, begin_tail_end - begin_tail);
    if (const std::string cleaned = without_full_rules(tail); cleaned != tail)
        pieces.push_back({{begin_tail, begin_tail_end}, cleaned});
    if (body != text.substr(body_start, body_end - body_start))
        pieces.push_back({{body_start, body_end}, body});
    if (pieces.empty())
        return std::nullopt;
    const auto edit = text::merged(text, pieces);
    if (!edit)
        return std::nullopt;
    const std::string edited = after(text, *edit);
    // Signed, because dropping bars and rules can make the table shorter.
    const auto growth =
        static_cast<std::ptrdiff_t>(edit->text.size()) - static_cast<std::ptrdiff_t>(edit->range.size());
    const auto new_end =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(table.span.end.value()) + growth);
    // The rewritten table must read back with the same numbers of rows, columns and partial rules.
    // If the rewrite lost or split any of them, the edit is dropped and the source stays as it
    // was.
    const auto grid = projection::table::read(
        std::string_view(edited).substr(table.span.start.value(), new_end - table.span.start.value()));
    if (!grid || grid->rows.size() != table.rows.size() || grid->columns.size() != table.columns.size() ||
        grid->partial_rules().size() != partial.size())
        return std::nullopt;
    // Indexes past the grid are clamped to its last row and cell. The grid was read from the
    // table's start, which no piece moves, so adding `table.span.start` turns its positions back
    // into chunk positions.
    const auto& new_row = grid->rows[std::min(row_index, grid->rows.size() - 1)];
    std::size_t caret = edit->range.start;
    if (!new_row.cells.empty())
        caret =
            (table.span.start + new_row.cells[std::min(cell_index, new_row.cells.size() - 1)].content.start)
                .value();
    return Edit{edit->text,
                {chunk_offset + edit->range.start, chunk_offset + edit->range.end},
                Range::at(chunk_offset + caret)};
}

}  // namespace quorbin::latex::rules::table::borders

namespace quorbin::latex::rules::table::caption {
namespace {

using projection::ConstructRole;

// Both pointers point into the constructs of `view`, so the view is held here to keep them alive.
// `locate` returns a value only when both are set.
struct Located {
    const projection::Occurrence* floated = nullptr;
    const projection::Occurrence* caption = nullptr;
    std::shared_ptr<const projection::ChunkView> view;
};

std::optional<Located> locate(const projection::Projection& projection, std::size_t chunk,
                              const projection::table::Table& table) {
    auto view = projection.view(chunk);
    const projection::Occurrence* floated = nullptr;
    // The first table float that encloses the whole table is taken. A caption counts only if it
    // lies inside that float and entirely before or after the table, never within it.
    for (const auto& entry : view->constructs)
        if (entry.construct && entry.construct->role == ConstructRole::TableFloat &&
            entry.start <= table.span.start && table.span.end <= entry.end) {
            floated = &entry;
            break;
        }
    if (!floated)
        return std::nullopt;
    for (const auto& entry : view->constructs)
        if (entry.construct && entry.construct->role == ConstructRole::Caption &&
            floated->start <= entry.start && entry.end <= floated->end &&
            (entry.end <= table.span.start || entry.start >= table.span.end))
            return Located{floated, &entry, std::move(view)};
    return std::nullopt;
}

/// A `\label` that starts at `from` after blanks, ending before `stop`.
const projection::Occurrence* label_at(const projection::ChunkView& view, std::string_view text,
                                       std::size_t from, std::size_t stop) {
    for (const auto& entry : view.constructs)
        if (entry.construct && entry.construct->role == ConstructRole::Chip &&
            entry.construct->chip() == projection::Chip::Label && entry.start.value() >= from &&
            entry.end.value() <= stop && ascii::all_blank(text.substr(from, entry.start.value() - from)))
            return &entry;
    return nullptr;
}

}  // namespace

Found find_caption(const projection::Projection& projection, std::size_t chunk,
                   const projection::table::Table& table) {
    const auto found = locate(projection, chunk, table);
    if (!found)
        return {};
    const auto& caption = *found->caption;
    // `locate` lets through only captions wholly on one side of the table, so this one comparison
    // decides. With no float or no caption, the default `Found` reports `none`.
    const std::uint8_t place = caption.end > table.span.start
                                   ? static_cast<std::uint8_t>(CaptionPlace::Below)
                                   : static_cast<std::uint8_t>(CaptionPlace::Above);
    return {place, {caption.start.value(), caption.end.value()}};
}

std::optional<Edit> set_caption_pos(const projection::Projection& projection, std::size_t chunk,
                                    std::string_view text, std::size_t chunk_offset,
                                    const projection::table::Table& table, CaptionPlace place,
                                    std::size_t caret) {
    const auto found = locate(projection, chunk, table);
    if (!found || find_caption(projection, chunk, table).place == static_cast<std::uint8_t>(place))
        return std::nullopt;
    const auto& caption = *found->caption;
    // Whole lines are moved, so the caption must be the first thing on its line; other text in
    // front would be dragged along.
    const std::size_t start = line_start(text, caption.start.value());
    if (!ascii::all_blank(text.substr(start, caption.start.value() - start)))
        return std::nullopt;
    std::size_t stop = text::line_stop(text, caption.end.value());
    std::size_t block_end_at = caption.end.value();
    // Behind the caption, its last line may hold only blanks or a single `\label` followed by
    // blanks. Anything else there stops the move.
    if (!ascii::all_blank(text.substr(caption.end.value(), stop - caption.end.value()))) {
        const auto* label = label_at(*found->view, text, caption.end.value(), stop);
        if (!label || !ascii::all_blank(text.substr(label->end.value(), stop - label->end.value())))
            return std::nullopt;
        block_end_at = label->end.value();
    }
    auto next = editing::line_after(text, block_end_at);
    if (!next)
        return std::nullopt;
    std::size_t block_end = next->start;
    // A `\label` alone on the next line names the caption too, so that references keep their number.
    if (block_end < text.size()) {
        // Only this one line is examined. The label must end inside the float and have nothing but
        // blanks after it, otherwise the line stays where it is.
        const std::size_t next_stop = text::line_stop(text, block_end);
        if (const auto* label = label_at(*found->view, text, block_end, next_stop);
            label && label->end <= found->floated->end &&
            ascii::all_blank(text.substr(label->end.value(), next_stop - label->end.value())))
            if (const auto after_label = editing::line_after(text, label->end.value()))
                block_end = after_label->start;
    }
    const std::string block(text.substr(start, block_end - start));
    const std::size_t local_caret = caret >= chunk_offset ? caret - chunk_offset : 0;

    std::vector<text::Piece> pieces;
    std::size_t moved_caret = local_caret;
    // The block goes in at the start of the table's first line, which must hold nothing before the
    // table. It is inserted ahead of the table and removed behind it, so a caret in the table
    // moves forward: with a 40-byte block, from 120 to 160.
    if (place == CaptionPlace::Above) {
        const std::size_t begin_line = line_start(text, table.span.start.value());
        if (!ascii::all_blank(text.substr(begin_line, table.span.start.value() - begin_line)))
            return std::nullopt;
        pieces = {{Range::at(begin_line), block}, {{start, block_end}, ""}};
        moved_caret += block.size();
    } else {
        const std::size_t end_stop = text::line_stop(text, table.span.end.value());
        if (!ascii::all_blank(text.substr(table.span.end.value(), end_stop - table.span.end.value())))
            return std::nullopt;
        const auto after_end = editing::line_after(text, table.span.end.value());
        // The caret moves back by the block's length here, from 120 to 80 with the same block. A
        // smaller caret position would wrap around below zero, so it is refused.
        if (!after_end || local_caret < block.size())
            return std::nullopt;
        pieces = {{{start, block_end}, ""}, {Range::at(after_end->start), block}};
        moved_caret -= block.size();
    }
    std::ranges::sort(pieces, [](const auto& a, const auto& b) { return a.range.start < b.range.start; });
    const auto edit = text::merged(text, pieces);
    // The move is given up when the chunk it produces would no longer be balanced.
    if (!edit || !projection::balanced(after(text, *edit)))
        return std::nullopt;
    return Edit{edit->text,
                {chunk_offset + edit->range.start, chunk_offset + edit->range.end},
                Range::at(chunk_offset + moved_caret)};
}

}  // namespace quorbin::latex::rules::table::caption
