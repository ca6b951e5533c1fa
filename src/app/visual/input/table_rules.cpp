/*
 * Turns the laid-out cells of tables into the thin rectangles of their rules and bars. The leaves
 * are grouped by chunk and table, and each group is measured: cell boxes widen the extents of rows
 * and columns, and `edges` turns those extents into boundary positions. Horizontal rules and then
 * each row's bars are set on these boundaries and cut to the visible part of the table. A boundary
 * without a position passes through as an empty optional, and whatever would need it is not drawn.
 */
#include "app/visual/input/table_rules.h"

#include "app/visual/editor/editor.h"
#include "latex/projection/projection.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace quorbin::application::visual::rules {

namespace {

using latex::projection::table::Table;

// An extent that is still empty takes the span as it is; after that it only grows. The result does
// not depend on the order in which cells arrive.
void widen(Extent& extent, float start, float end) {
    extent.start = extent.start ? std::min(*extent.start, start) : start;
    extent.end = extent.end ? std::max(*extent.end, end) : end;
}

/// The bars at each column boundary of one row: the column specification's, except where a cell spans
/// several columns or a `\multicolumn` sets its own.
std::vector<std::uint8_t> bar_counts(const Table& table, const latex::projection::table::Row& row) {
    const std::size_t columns = table.columns.size();
    // The specification may list fewer boundaries than the table has; those beyond its list count
    // as having no bars.
    const auto specified = [&](std::size_t boundary) -> std::uint8_t {
        return boundary < table.vertical_rules.size() ? table.vertical_rules[boundary] : 0;
    };
    std::vector<std::uint8_t> counts(columns + 1, 0);
    counts[0] = specified(0);
    std::size_t column = 0;
    for (const auto& cell : row.cells) {
        const std::size_t span = cell.span();
        // Stopping here also keeps `column + span` a valid index below, since `counts` has one
        // entry more than there are columns.
        if (column + span > columns)
            break;
        // A cell of span 3 at column 1 covers boundaries 2 and 3, which get no bars; its right
        // edge is boundary 4.
        for (std::size_t inside = column + 1; inside < column + span; ++inside)
            counts[inside] = 0;
        if (cell.multicolumn) {
            const unsigned before = cell.multicolumn->rule_before;
            // At the left edge of the table the cell's own bars replace the specified ones.
            // Further right they add to what the cell before left on the shared boundary: 1 bar
            // there and 1 before this cell make 2. The sum stops at 255, the most a count can
            // hold.
            counts[column] = column == 0 ? static_cast<std::uint8_t>(before)
                                         : static_cast<std::uint8_t>(std::min(255u, counts[column] + before));
            counts[column + span] = cell.multicolumn->rule_after;
        } else {
            counts[column + span] = specified(column + span);
        }
        column += span;
    }
    // A row that ends early keeps zero bars at the boundaries beyond its last cell.
    return counts;
}

}  // namespace

// Extents 10 to 20 and 30 to 40 give the boundaries 9, 25 and 41.
std::vector<std::optional<float>> edges(std::span<const Extent> extents) {
    const std::size_t n = extents.size();
    std::vector<std::optional<float>> boundaries(n + 1);
    if (n == 0)
        return boundaries;
    if (extents.front().start)
        boundaries[0] = *extents.front().start - 1;
    if (extents.back().end)
        boundaries[n] = *extents.back().end + 1;
    // With only one neighbour laid out, the boundary lies directly on that neighbour's edge. With
    // neither, it stays empty.
    for (std::size_t i = 1; i < n; ++i) {
        const auto& end = extents[i - 1].end;
        const auto& start = extents[i].start;
        if (end && start)
            boundaries[i] = (*end + *start) / 2;
        else if (end)
            boundaries[i] = end;
        else if (start)
            boundaries[i] = start;
    }
    return boundaries;
}

// The cells may come in any order and need not cover the table. Positions are gathered from them
// first, because a rule can depend on cells of any row.
std::vector<Bounds> rules(const Table& table, std::span<const Placed> cells) {
    const std::size_t row_count = table.rows.size();
    const std::size_t column_count = table.columns.size();
    std::vector<Extent> row_extents(row_count);
    std::vector<Extent> column_extents(column_count);
    for (const Placed& placed : cells) {
        if (placed.row >= row_count)
            continue;
        const auto& row = table.rows[placed.row].cells;
        if (placed.cell >= row.size())
            continue;
        // The row is widened before the column check, so a cell without a column still counts
        // towards its row's height.
        widen(row_extents[placed.row], placed.box.top(), placed.box.bottom());
        const std::size_t first = table.rows[placed.row].column_of(placed.cell);
        const std::size_t last = first + row[placed.cell].span() - 1;
        // A row with more cells than columns is shown as source, never as a grid; such a cell has no column.
        if (last >= column_count)
            continue;
        // A spanning cell fixes only the left edge of its first column and the right edge of its
        // last. Where the columns inside it meet is left to cells of other rows.
        auto& left = column_extents[first];
        left.start = left.start ? std::min(*left.start, placed.box.left()) : placed.box.left();
        auto& right = column_extents[last];
        right.end = right.end ? std::max(*right.end, placed.box.right()) : placed.box.right();
    }
    const auto row_edges = edges(row_extents);
    const auto column_edges = edges(column_extents);

    // The cells of one table are clipped alike; those kept from an earlier frame may have been clipped
    // before a scroll, so the table is seen where any of them is. Its outer rules lie on its frame, a pixel
    // outside what the frame clips its content to.
    std::optional<Bounds> view;
    // If no cell carries a visible part, `view` stays empty and the rules are not cut at all.
    for (const Placed& placed : cells) {
        if (placed.shown)
            view = view ? view->united(*placed.shown) : *placed.shown;
    }
    if (view)
        view = view->dilate(1);
    std::vector<Bounds> result;
    const auto shown = [&](Bounds rule) {
        if (view)
            rule = rule.intersect(*view);
        if (!rule.is_empty())
            result.push_back(rule);
    };
    for (std::size_t index = 0; index < table.rules.size(); ++index) {
        const auto& rule = table.rules[index];
        const std::size_t boundary = rule.row;
        // Boundaries run from 0 to the count inclusive, so a value equal to the count is valid: it
        // is the bottom or right edge.
        if (boundary > row_count || rule.first_column > column_count || rule.end_column > column_count)
            continue;
        const auto& y = row_edges[boundary];
        const auto& x0 = column_edges[rule.first_column];
        const auto& x1 = column_edges[rule.end_column];
        if (!y || !x0 || !x1)
            continue;
        const float thickness = rule.heavy ? 2 : 1;
        std::size_t stacked = 1;
        std::size_t before = 0;
        // Rules without a `source` that share a boundary are stacked; `before` is this rule's
        // place among them in list order. A rule with a `source` is placed as if it were alone.
        if (!rule.source) {
            const auto full_here = [&](const auto& other) { return !other.source && other.row == rule.row; };
            stacked = std::ranges::count_if(table.rules, full_here);
            before = std::count_if(table.rules.begin(),
                                   table.rules.begin() + static_cast<std::ptrdiff_t>(index), full_here);
        }
        // Stacked rules have 2 pixels between them: two of thickness 1 take 1 + 3 = 4 pixels.
        const float height = thickness + (thickness + 2) * static_cast<float>(stacked - 1);
        // The stack hangs down from the top boundary, ends at the bottom one and is centred on
        // those between. At y = 25 with height 4 it starts at 23, so its rules lie at 23 and 26.
        const float top = boundary == 0 ? *y : boundary == row_count ? *y - height : *y - height / 2;
        shown(Bounds::from_edges(*x0, top + (thickness + 2) * static_cast<float>(before), *x1,
                                 top + (thickness + 2) * static_cast<float>(before) + thickness));
    }

    for (std::size_t row = 0; row < row_count; ++row) {
        const auto& top = row_edges[row];
        const auto& bottom = row_edges[row + 1];
        // A row none of whose cells was laid out has no bars, even where its neighbours place its edges.
        if (!top || !bottom || !row_extents[row].start)
            continue;
        const auto counts = bar_counts(table, table.rows[row]);
        for (std::size_t boundary = 0; boundary <= column_count; ++boundary) {
            const auto& x = column_edges[boundary];
            const unsigned bars = counts[boundary];
            // Zero must be ruled out before `bars - 1`, which would wrap around in unsigned
            // arithmetic.
            if (!x || bars == 0)
                continue;
            // Bars are 1 pixel wide and start 3 pixels apart, so three of them take 7 pixels. They
            // grow inwards at the table's outer edges, as the horizontal rules do.
            const float width = 3 * static_cast<float>(bars - 1) + 1;
            const float start = boundary == 0 ? *x : boundary == column_count ? *x - width : *x - width / 2;
            for (unsigned bar = 0; bar < bars; ++bar) {
                const float left = start + 3 * static_cast<float>(bar);
                shown(Bounds::from_edges(left, *top, left + 1, *bottom));
            }
        }
    }
    return result;
}

std::vector<Bounds>
table_rules(const latex::projection::Projection& projection,
            const std::unordered_map<latex::projection::LeafKey, tamsi::base::text::LeafGeometry>& leaves) {
    namespace role = latex::projection::leaf_role;
    // By chunk index and table index, so that the tables come out in document order.
    std::map<std::pair<std::size_t, std::uint32_t>, std::vector<Placed>> tables;
    for (const auto& [key, geometry] : leaves) {
        if (!geometry.cell)
            continue;
        // A leaf whose chunk the projection does not know is passed over, as is one that is not a
        // table cell there.
        const auto chunk = projection.index_of(latex::projection::chunk_of(key));
        if (!chunk)
            continue;
        const auto view = projection.view(*chunk);
        const auto* leaf = view ? view->leaf(latex::projection::leaf_of(key)) : nullptr;
        const auto* cell = leaf ? std::get_if<role::Cell>(&leaf->role) : nullptr;
        if (!cell)
            continue;
        tables[{*chunk, cell->table}].push_back({*geometry.cell, cell->row, cell->cell, geometry.cell_mask});
    }
    std::vector<Bounds> result;
    for (const auto& [where, cells] : tables) {
        // The view is there to dereference: a group is only created above after a leaf was found
        // through the view of the same chunk.
        const auto view = projection.view(where.first);
        if (where.second >= view->tables.size())
            continue;
        std::ranges::copy(rules(view->tables[where.second].table, cells), std::back_inserter(result));
    }
    return result;
}

}  // namespace quorbin::application::visual::rules

namespace quorbin::application::visual::editor {

std::vector<Bounds> VisualEditor::table_rules() const {
    return rules::table_rules(projection, geometry.leaves());
}

}  // namespace quorbin::application::visual::editor
