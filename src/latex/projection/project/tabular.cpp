/*
 * Turns a tabular environment of the syntax tree into a table block whose rows list leaf indices,
 * and takes over the last build's rows when an edit stays inside one cell. `Builder::tabular`
 * reads the grid, or moves the last one if `edited_tabular` accepts the edit; `kept_rows` then
 * walks the edited row alone, and the full walk runs if that row ends otherwise than before.
 * `keep_tabular` stores the rows with a mark of the builder's state at each row boundary for the
 * next build. Cells must be placed in source order, as they share one cursor and the growing
 * lists.
 */
#include "latex/projection/project/tabular.h"

#include "latex/projection/project/builder.h"
#include "latex/projection/table/body.h"
#include "support/ascii.h"
#include "syntax/cursor.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

// A tabular as a grid: one leaf per cell, the cells' content built by the ordinary walk and the source
// between them hidden.

namespace quorbin::latex::projection::project {

namespace {

bool inside(LocalRange range, Local start, Local end) {
    // Both ends are inclusive, so an empty span at the very edge counts as inside: in a range 4 to
    // 9, a span from 9 to 9 passes.
    return range.start <= start && end <= range.end;
}

/// Whether an edit may write or take away `bytes` in a cell's content and leave the grid as it was: none of
/// them opens or ends a token that the grid is read from, a group, a formula or a comment.
bool grid_neutral(std::string_view bytes) {
    // No bytes at all are neutral too, so a pure insertion passes for the old text and a pure
    // deletion for the new one.
    return bytes.find_first_of("&\\$%{}[]*\n\r") == std::string_view::npos;
}

/// Whether the letters just before `at` follow a backslash: a letter typed there lengthens a command's name.
bool in_command_name(std::string_view text, std::size_t at) {
    // In `\alpha` with `at` 6 the walk goes back to 1 and finds the backslash at 0. Letters after
    // a row break `\\` give true as well, which costs only a full read of the grid.
    while (at > 0 && (ascii::is_alpha(text[at - 1]) || text[at - 1] == '@')) {
        --at;
    }
    return at > 0 && text[at - 1] == '\\';
}

/// Whether the bytes about the span from `at` to `end` are dollars: taking the span away leaves `$$`, which
/// opens a display where two formulas stood, and writing into it parts one.
bool between_dollars(std::string_view text, std::size_t at, std::size_t end) {
    // In `$a$b$c$` the span 3 to 4 gives true, as does the empty span at 3 in `$a$$c$`, where a
    // letter would be written. At either end of the text there is no pair to look at, and the
    // answer is false.
    return at > 0 && end < text.size() && text[at - 1] == '$' && text[end] == '$';
}

bool is_blank_byte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Gives a table block, or a refusal: with the reader's reason where the grid cannot be read, and
// with none where the nodes have the wrong shape or a cell cannot be placed.
Structured Builder::tabular(syntax::Node node, const Construct& construct) {
    const auto first = node.child(0);
    const auto end_node = node.last_child();
    // An `end` node without width covers no bytes, so there is no closing tag at which the last
    // hidden stretch could stop.
    if (node.kind() != "generic_environment" || !first || !end_node || first->kind() != "begin" ||
        end_node->kind() != "end" || end_node->start() == end_node->end()) {
        return Refusal{};
    }
    const auto index = environment(construct, *first, *end_node);
    // An edit inside one cell's content leaves the grid as it was, moved with the text after it.
    auto edited = show_source ? std::nullopt : edited_tabular(node);
    table::Table grid;
    // Here a value means failure: it is the reason the grid cannot be read. The reader sees the
    // node's text alone, with offsets from 0, so the grid is shifted to where the node starts in
    // the chunk.
    const auto read_grid = [&]() -> std::optional<table::Unsupported> {
        auto read = table::read(node.text(text));
        if (!read) {
            return read.error();
        }
        grid = std::move(*read).shifted(start_of(node));
        return std::nullopt;
    };
    if (edited) {
        grid = edited->placed->grid.edited(edited->at, edited->old_end, grown);
    } else if (auto why = read_grid()) {
        return Refusal{std::move(*why)};
    }
    std::vector<table::Align> columns;
    columns.reserve(grid.columns.size());
    for (const auto& column : grid.columns) {
        columns.push_back(column.align);
    }
    // With the source shown, the block needs only its column alignments: no cell is opened and no
    // entry is added to `tables`.
    if (show_source) {
        return Block{block::Table{std::move(columns), {}}};
    }
    // The cells' roles name the table by this index before the table itself is added at the end.
    const auto table_index = static_cast<std::uint32_t>(tables.size());
    const auto caret_at = caret.collapsed();
    std::optional<Local> typing_end;
    std::vector<std::vector<std::uint32_t>> rows;
    // The cells of row `r`, walked over `nodes` from `next_node` on; false where one cannot be shown.
    const auto place_row = [&](std::size_t r, std::span<const syntax::Node> nodes, std::size_t& next_node) {
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < grid.rows[r].cells.size(); ++c) {
            const auto& cell = grid.rows[r].cells[c];
            const leaf_role::Cell role{table_index, static_cast<std::uint32_t>(r),
                                       static_cast<std::uint32_t>(c)};
            if (r == 0 && c == 0) {
                row.push_back(open(cell.content.start, role));
            } else {
                // The range over the separator is there only while `open` steps past it. It comes
                // off at once, so that `ranges` has the same length at every row's mark, without
                // which `keep_tabular` stores nothing.
                add_range({cursor, cell.content.start}, index, Role::Grid);
                row.push_back(open(cell.content.start, role));
                ranges.pop_back();
                // The step into the new cell may have moved `range_cursor` past the range just
                // removed, so it is held to the size that is left.
                range_cursor = std::min(range_cursor, ranges.size());
            }
            // A collapsed caret past the content, up to and including `after`, draws the shown end
            // out to itself. With content ending at 20 and `after` at 23, a caret at 22 shows the
            // cell up to 22, and one at 24 changes nothing.
            Local display_end = cell.content.end;
            if (caret_at && *caret_at > cell.content.end && *caret_at <= cell.after) {
                display_end = *caret_at;
                typing_end = caret_at;
            }
            const auto content = local_slice(text, {cell.content.start, cell.content.end});
            // Content that holds `$` or `\(` brings delimiters of its own and goes through the
            // ordinary walk; other content of a math column is one formula as a whole.
            if (grid.in_math_column(text, r, c) && !content.empty() && !content.contains('$') &&
                !content.contains("\\(")) {
                if (!math_cell(cell, display_end)) {
                    return false;
                }
                continue;
            }
            // `next_node` lives on across cells and rows, so nodes already passed are not looked
            // at again. A node that reaches past this cell stays current, because the loop below
            // advances its own `i`, and the next cell meets it too.
            while (next_node < nodes.size() && end_of(nodes[next_node]) <= cursor) {
                ++next_node;
            }
            scoped([&] {
                for (auto i = next_node; i < nodes.size() && start_of(nodes[i]) < display_end; ++i) {
                    sibling(nodes[i], display_end, Style{});
                }
                plain(display_end, Style{});
            });
            // The walk must stop exactly at the shown end. A construct that is taken whole across
            // a cell's border would leave the cursor elsewhere, and the table is then refused.
            if (cursor != display_end) {
                return false;
            }
        }
        return true;
    };
    std::optional<PlacedTabular> placed;
    // This is recorded before any cell is opened: `edited_tabular` compares it with the state at
    // the next build, and the counts in `entry` are where the stored leaves, constructs and skips
    // begin.
    if (next) {
        placed.emplace();
        placed->span = {start_of(node), end_of(node)};
        placed->entry = carried(0);
        placed->ranges = ranges;
        placed->range_cursor = range_cursor;
        placed->depth = depth;
        placed->in_term = in_term;
        placed->keep_braces = keep_braces;
        // One mark stands before each row and one after the last: three rows give marks 0 to 3,
        // and row 1 lies between marks 1 and 2.
        placed->marks.reserve(grid.rows.size() + 1);
    }
    const auto mark = [&] {
        return PlacedTabular::Mark{cursor,        pending_skip,      range_cursor,  ranges.size(),
                                   leaves.size(), constructs.size(), skipped.size()};
    };
    // A failed `kept_rows` has put the builder back to the state before the first cell, so the
    // full walk below can start as if it had not been tried.
    const bool rows_taken = edited && kept_rows(node, *edited, grid, placed, rows, place_row);
    if (!rows_taken) {
        if (edited) {
            // The grid stands as the text reads it, whatever the walk found.
            typing_end.reset();
            if (auto why = read_grid()) {
                return Refusal{std::move(*why)};
            }
        }
        std::vector<syntax::Node> nodes;
        flat(node, 0, nodes);
        // Without the environment's begin and end.
        if (nodes.size() >= 2) {
            nodes.pop_back();
            nodes.erase(nodes.begin());
        }
        // Word by word: the grammar may give a whole table body one text node, which each cell would walk
        // again.
        nodes = words(nodes);
        std::size_t next_node = 0;
        for (std::size_t r = 0; r < grid.rows.size(); ++r) {
            if (placed) {
                placed->marks.push_back(mark());
            }
            if (!place_row(r, nodes, next_node)) {
                return Refusal{};
            }
        }
        if (placed) {
            placed->marks.push_back(mark());
        }
    }
    // The rows are stored before the stretch up to the closing tag is hidden, so that what is kept
    // ends with the last row's mark.
    if (placed) {
        keep_tabular(std::move(*placed), grid);
    }
    add_range({cursor, start_of(*end_node)}, index, Role::Grid);
    std::optional<std::uint32_t> built_row;
    // Names the one row that was walked anew; it stays empty when every row was.
    if (edited && rows_taken) {
        built_row = static_cast<std::uint32_t>(edited->row);
        took_rows = true;
    }
    tables.push_back(TableView{std::move(grid), typing_end, built_row});
    return Block{block::Table{std::move(columns), std::move(rows)}};
}

// Finds the last build of this tabular and the row and cell that the edit fell in. Each doubt
// gives none, which only means that the grid is read and walked in full.
std::optional<Builder::EditedTabular> Builder::edited_tabular(syntax::Node node) {
    if (!last || !next) {
        return std::nullopt;
    }
    const auto start = start_of(node);
    // The start is enough to find it by: an accepted edit lies after the start, which therefore
    // has not moved.
    const auto found =
        std::ranges::find(last->tabulars, start, [](const PlacedTabular& one) { return one.span.start; });
    if (found == last->tabulars.end()) {
        return std::nullopt;
    }
    auto& was = *found;
    const std::string_view before = last->text;
    // If the last text had 100 bytes, with 40 unchanged at the front and 58 at the back, the edit
    // replaced 40 to 42. In a text of 103 bytes it now spans 40 to 45.
    const Local at = unchanged;
    const Local old_end{before.size() - unchanged_end};
    const Local new_end{text.size() - unchanged_end};
    // The edit must lie strictly within the environment, whose end must have moved by just the
    // growth. The bytes before `at` are the same in both texts, so one look for a command's name
    // serves for both.
    if (at <= start || old_end >= was.span.end || end_of(node) != moved(was.span.end, grown) ||
        !grid_neutral(local_slice(before, {at, old_end})) ||
        !grid_neutral(local_slice(text, {at, new_end})) || in_command_name(text, at.value()) ||
        between_dollars(before, at.value(), old_end.value()) ||
        between_dollars(text, at.value(), new_end.value())) {
        return std::nullopt;
    }
    // The cell whose content holds the edit, and the caret now and at the last build.
    const auto& grid_rows = was.grid.rows;
    // Picks the first row whose break starts at or after the edit's end: with breaks at 30, 60 and
    // 90 and `old_end` 42, row 1. This relies on the breaks standing in ascending order.
    const auto row = std::ranges::partition_point(
        grid_rows, [&](const table::Row& each) { return each.break_start < old_end; });
    if (row == grid_rows.end()) {
        return std::nullopt;
    }
    // Typing at either edge of the content counts as inside it, but a cell that was empty is never
    // accepted.
    const auto cell = std::ranges::find_if(row->cells, [&](const table::Cell& each) {
        return each.content.start <= at && old_end <= each.content.end && !each.content.empty();
    });
    if (cell == row->cells.end()) {
        return std::nullopt;
    }
    const LocalRange content{cell->content.start, moved(cell->content.end, grown)};
    // Moved bounds would take in a blank typed at an edge: `ab` at 10 to 12 would become `ab ` at
    // 10 to 13. Such content, or content that is now empty, is read afresh.
    if (content.empty() || is_blank_byte(text[content.start.value()]) ||
        is_blank_byte(text[content.end.value() - 1])) {
        return std::nullopt;
    }
    // Both carets must be collapsed and in this cell's content. A caret after another cell's
    // content would have changed that cell's shown end in `place_row`.
    const auto in_cell = [](const Caret& at_caret, LocalRange range) {
        const auto spot = at_caret.collapsed();
        return spot && range.start <= *spot && *spot <= range.end;
    };
    if (!in_cell(caret, content) || !in_cell(last->caret, cell->content)) {
        return std::nullopt;
    }
    // The walk comes to the first cell as it came there, with the environments' ranges moved with the text.
    if (carried(0) != was.entry || range_cursor != was.range_cursor || depth != was.depth ||
        in_term != was.in_term || keep_braces != was.keep_braces || ranges.size() != was.ranges.size()) {
        return std::nullopt;
    }
    // Carries a position of the last text into this one. For an edit of 40 to 42 that grows by 3,
    // 40 stays, 42 becomes 45 and 41 has no place. At a pure insertion the first test wins, so a
    // position right there stays.
    const auto moved_at = [&](Local p) -> std::optional<Local> {
        if (p <= at) {
            return p;
        }
        if (p >= old_end) {
            return moved(p, grown);
        }
        return std::nullopt;
    };
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto& then = was.ranges[i];
        const auto from = moved_at(then.range.start);
        const auto to = moved_at(then.range.end);
        if (!from || !to || ranges[i] != EnvironmentRange{{*from, *to}, then.construct, then.side}) {
            return std::nullopt;
        }
    }
    // No construct of another row holds the caret, now or then: each shows as it did.
    const auto r = static_cast<std::size_t>(row - grid_rows.begin());
    // The marks count from the builder's first construct, while `was.constructs` begins at the
    // table's first, so `base` is added to compare them. The edited row's own constructs are
    // passed over, as they are built again.
    const auto base = was.entry.constructs;
    for (std::size_t i = 0; i < was.constructs.size(); ++i) {
        if (base + i >= was.marks[r].constructs && base + i < was.marks[r + 1].constructs) {
            continue;
        }
        auto now = was.constructs[i];
        if (now.area.touched_by(last->caret)) {
            return std::nullopt;
        }
        // The last caret is tested against the old place, so the move comes after that test and
        // before the one with the present caret.
        if (base + i >= was.marks[r + 1].constructs) {
            move_occurrence(now, grown);
        }
        if (now.area.touched_by(caret)) {
            return std::nullopt;
        }
    }
    return EditedTabular{&was, r, at, old_end};
}

// Fills the builder from the last build, with only the edited row walked. On false, the builder's
// lists and cursors are back at `entry` and `rows` is empty, but leaves moved out of `was` do not
// return to it, so nothing may read them there afterwards.
bool Builder::kept_rows(syntax::Node node, const EditedTabular& edited, const table::Table& grid,
                        std::optional<PlacedTabular>& placed, std::vector<std::vector<std::uint32_t>>& rows,
                        PlaceRow place_row) {
    auto& was = *edited.placed;
    const auto r = edited.row;
    const auto& marks = was.marks;
    const auto& entry = was.entry;
    const auto saved_ranges = ranges;
    const auto saved_range_cursor = range_cursor;
    // With one leaf to a cell, a row's leaves are consecutive: a mark at leaf 7 and three cells
    // give 7, 8 and 9.
    const auto cells_of = [&](std::size_t k) {
        auto& row = rows.emplace_back();
        for (std::size_t c = 0; c < grid.rows[k].cells.size(); ++c) {
            row.push_back(static_cast<std::uint32_t>(marks[k].leaves + c));
        }
    };
    // Turns a mark's count into an index in the stored lists, which begin at `entry`: a mark of 12
    // with an entry of 5 is index 7.
    const auto offset = [](std::size_t count, std::size_t from) {
        return static_cast<std::ptrdiff_t>(count - from);
    };
    // The rows before the edited one stand where they stood.
    leaves.insert(leaves.end(), std::make_move_iterator(was.leaves.begin()),
                  std::make_move_iterator(was.leaves.begin() + offset(marks[r].leaves, entry.leaves)));
    constructs.insert(constructs.end(), was.constructs.begin(),
                      was.constructs.begin() + offset(marks[r].constructs, entry.constructs));
    skipped.insert(skipped.end(), was.skipped.begin(),
                   was.skipped.begin() + offset(marks[r].skipped, entry.skipped));
    for (std::size_t k = 0; k < r; ++k) {
        cells_of(k);
    }
    cursor = marks[r].cursor;
    pending_skip = marks[r].pending_skip;
    range_cursor = marks[r].range_cursor;
    // The nodes of the edited row, word by word, as the walk over the whole body would meet them there.
    const auto from = cursor.value();
    const auto stop = grid.rows[r].end;
    const auto begin = node.child(0);
    const auto end = node.last_child();
    const auto bounds = [](syntax::Node one, const std::optional<syntax::Node>& other) {
        return other && one.start() == other->start() && one.end() == other->end();
    };
    std::vector<syntax::Node> nodes;
    bool headings = false;
    syntax::Cursor walk(node);
    // Seeks the first node that reaches past the row's start, so the rows before it are not
    // stepped through. The same is done below within a text node, which may hold the whole body.
    if (walk.to_first_child_ending_after(from)) {
        do {
            const auto child = walk.node();
            if (start_of(child) >= stop) {
                break;
            }
            if (bounds(child, begin) || bounds(child, end)) {
                continue;
            }
            // A heading among the row's nodes rules the shortcut out and leaves the table to the
            // full walk, which gathers its nodes through `flat`.
            headings = headings || is_heading(child);
            if (child.kind() != "text") {
                nodes.push_back(child);
                continue;
            }
            syntax::Cursor words(child);
            if (words.to_first_child_ending_after(from)) {
                do {
                    if (start_of(words.node()) >= stop) {
                        break;
                    }
                    nodes.push_back(words.node());
                } while (words.to_next_sibling());
            }
        } while (walk.to_next_sibling());
    }
    std::size_t next_node = 0;
    const auto& after = marks[r + 1];
    // The later rows were built on the state that this row left, so they hold only if it leaves
    // the same state, moved by the growth: a cursor once at 60 must be at 63 after three bytes
    // more. `place_row` has to run before the comparisons, which read what it changes.
    const bool placed_alike =
        !headings && place_row(r, nodes, next_node) && leaves.size() == after.leaves &&
        cursor == moved(after.cursor, grown) && range_cursor == after.range_cursor &&
        ranges == saved_ranges &&
        pending_skip ==
            (after.pending_skip ? std::optional(moved(*after.pending_skip, grown)) : std::nullopt);
    if (!placed_alike) {
        leaves.resize(entry.leaves);
        constructs.resize(entry.constructs);
        skipped.resize(entry.skipped);
        cursor = entry.cursor;
        pending_skip = entry.pending_skip;
        ranges = saved_ranges;
        range_cursor = saved_range_cursor;
        rows.clear();
        return false;
    }
    // The rows after it, moved with the text, name the constructs that it placed more or fewer after them.
    const auto renumbered =
        static_cast<std::ptrdiff_t>(constructs.size()) - static_cast<std::ptrdiff_t>(after.constructs);
    const auto skipped_more =
        static_cast<std::ptrdiff_t>(skipped.size()) - static_cast<std::ptrdiff_t>(after.skipped);
    // If the row ended at construct 12 before and ends at 13 now, index 12 becomes 13, while 11
    // and below name constructs up to the row's end and stay. The sum is signed because the row
    // may also have lost constructs.
    const auto renumber = [&](std::uint32_t& index) {
        if (index >= after.constructs) {
            index = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(index) + renumbered);
        }
    };
    // Of a leaf's segments, only atoms and hidden ones with a side name a construct; the others
    // just move with the text.
    for (auto i = offset(after.leaves, entry.leaves); i < std::ssize(was.leaves); ++i) {
        auto& leaf = leaves.emplace_back(std::move(was.leaves[static_cast<std::size_t>(i)]));
        leaf.source = moved(leaf.source, grown);
        for (auto& segment : leaf.segments) {
            segment.source = moved(segment.source, grown);
            if (auto* atom = std::get_if<AtomSegment>(&segment.kind)) {
                renumber(atom->construct);
            } else if (auto* hidden = std::get_if<HiddenSegment>(&segment.kind); hidden && hidden->side) {
                renumber(hidden->side->construct);
            }
        }
    }
    for (auto i = offset(after.constructs, entry.constructs); i < std::ssize(was.constructs); ++i) {
        move_occurrence(constructs.emplace_back(was.constructs[static_cast<std::size_t>(i)]), grown);
    }
    for (auto i = offset(after.skipped, entry.skipped); i < std::ssize(was.skipped); ++i) {
        skipped.push_back(moved(was.skipped[static_cast<std::size_t>(i)], grown));
    }
    // The old leaf numbers still hold for these rows, since the edited row was required to end at
    // the same leaf count.
    for (std::size_t k = r + 1; k < grid.rows.size(); ++k) {
        cells_of(k);
    }
    // Leaves the builder as a full walk would after the last row, so that `tabular` hides the rest
    // from the right place.
    const auto& past = marks.back();
    cursor = moved(past.cursor, grown);
    pending_skip = past.pending_skip ? std::optional(moved(*past.pending_skip, grown)) : std::nullopt;
    range_cursor = past.range_cursor;
    // Marks up to the edited row's start are copied as they are, and later ones take the growth
    // and the changed counts. With three rows and an edit in row 1, marks 0 and 1 stay and marks 2
    // and 3 move. Their leaf counts do not change.
    if (placed) {
        auto& now = placed->marks;
        now.assign(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(r + 1));
        for (auto k = r + 1; k < marks.size(); ++k) {
            auto mark = marks[k];
            mark.cursor = moved(mark.cursor, grown);
            if (mark.pending_skip) {
                mark.pending_skip = moved(*mark.pending_skip, grown);
            }
            mark.constructs =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mark.constructs) + renumbered);
            mark.skipped = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mark.skipped) + skipped_more);
            now.push_back(mark);
        }
    }
    return true;
}

// Stores the placed rows for the next build, or silently nothing if they break what `kept_rows`
// counts on. It may be called only while `next` is set.
void Builder::keep_tabular(PlacedTabular placed, const table::Table& grid) {
    const auto& marks = placed.marks;
    if (marks.size() != grid.rows.size() + 1) {
        return;
    }
    for (std::size_t k = 0; k < marks.size(); ++k) {
        // Each row must have opened exactly one leaf per cell, and no range may have been left
        // over; otherwise leaf numbers could not be computed from the marks.
        if (marks[k].ranges != placed.ranges.size() ||
            (k + 1 < marks.size() && marks[k + 1].leaves - marks[k].leaves != grid.rows[k].cells.size())) {
            return;
        }
    }
    const auto& entry = placed.entry;
    // The lists are copied, not moved, as the view being built still needs them.
    const auto since = [](const auto& all, std::size_t from) {
        return std::vector(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    };
    placed.leaves = since(leaves, entry.leaves);
    placed.constructs = since(constructs, entry.constructs);
    placed.skipped = since(skipped, entry.skipped);
    placed.grid = grid;
    next->tabulars.push_back(std::move(placed));
}

// Places a math column's cell as one inline formula. False, which refuses the whole table, comes
// only where no such construct is known.
bool Builder::math_cell(const table::Cell& cell, Local display_end) {
    const auto* formula = construct::node("inline_formula");
    if (!formula) {
        return false;
    }
    // The cell has no delimiters, so the group's outer and inner bounds are the same.
    // `formula_source` recognises the cell by this.
    const Group whole{cell.content.start, cell.content.end, cell.content.start, cell.content.end};
    if (inline_atom(*formula, cell.content.end, whole, Style{}).inside) {
        source(cell.content.end, Style{std::nullopt, std::nullopt, Style::Source});
    }
    // Takes what lies between the content and a caret that drew the shown end out.
    plain(display_end, Style{});
    return true;
}

std::optional<std::string> formula_source(const Occurrence& occurrence, std::string_view source) {
    if (!occurrence.construct || occurrence.construct->role != ConstructRole::InlineMath ||
        !occurrence.group || occurrence.group->start != occurrence.start ||
        occurrence.group->end != occurrence.end) {
        return std::nullopt;
    }
    // The closing dollar stands on a new line because a `%` comment at the end of the source would
    // otherwise swallow it: `x % y` still closes.
    return fmt::format("${}\n$", source);
}

bool tolerated_in_table(syntax::Node node, std::string_view text) {
    // The climb stops at the nearest environment, and that one alone decides.
    auto environment = node.parent();
    while (environment && environment->kind() != "generic_environment") {
        environment = environment->parent();
    }
    if (!environment) {
        return false;
    }
    // The reader gets only the environment's text, so the error's bounds are made relative to it:
    // 112 to 115 in an environment at 100 become 12 to 15. The `min` stops the subtraction at
    // zero.
    const auto base = start_of(*environment);
    const auto start = start_of(node) - std::min(start_of(node), base);
    const auto end = end_of(node) - std::min(end_of(node), base);
    const auto source = environment->text(text);
    if (const auto grid = table::read(source)) {
        if (inside(grid->spec, start, end)) {
            return true;
        }
        for (const auto& row : grid->rows) {
            for (const auto& cell : row.cells) {
                if (inside(cell.content, start, end)) {
                    return true;
                }
            }
        }
        return false;
    }
    // Where the whole does not read as a grid, the column specification may still be readable by
    // itself, and an error within it is tolerated; one in the body is not.
    const auto opening = table::column_spec(source);
    return opening && inside(opening->spec, start, end);
}

}  // namespace quorbin::latex::projection::project
