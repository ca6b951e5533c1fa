#pragma once

#include "platform/element/scroll_handle.h"
#include "platform/entity/entity.h"
#include "tamsi/base/text/model/block.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/table_columns.h"

namespace quorbin::tamsi::base::text {

/// All that one row of a table is drawn from besides its cells: two rows of equal cells and equal plans are
/// drawn alike.
struct TableRowPlan {
    /// Among the table's rows, the first being the head.
    size_t index = 0;
    bool last = false;
    /// The body row under the pointer, lit.
    bool lit = false;
    /// How many cells the rows before it hold: its cells' leaves are numbered on from there.
    size_t cells_before = 0;
    std::optional<Span> table_span;
    std::vector<ColumnAlign> aligns;
    std::vector<TableColumn> columns;
    /// Whether any cell of the table lies across columns.
    bool spanning = false;
    /// Whether the style sets no largest width for the cells: they then share out the row's width between
    /// them, each from its column's smallest width, and the columns' preferred widths do not bear on them.
    bool unbounded_cells = false;
    float ruled_width = 1;
    /// The table's position, if it scrolls sideways, and the drawing that a sideways scroll of it draws
    /// again: that of the whole table.
    std::optional<ScrollHandle> scroll;
    AnyWeakEntity redraw;
    BlockRenderOptions options;

    /// For a cell that starts at `column`; null where the row is too short.
    ColumnAlign cell_align(const TableCell* cell, size_t column) const {
        if (cell && cell->align)
            return *cell->align;
        return column < aligns.size() ? aligns[column] : ColumnAlign::None;
    }

    bool operator==(const TableRowPlan& other) const {
        return same_but_columns(other) && columns == other.columns && ruled_width == other.ruled_width;
    }

    /// Whether a row drawn as `other`, `width` wide, is drawn as with this plan: the same but for columns
    /// that leave its cells where they lie, as a letter that widens a column of a table narrower than its
    /// frame does.
    bool draws_as(const TableRowPlan& other, float width) const;

    /// Whether the two differ in the table's columns alone, if at all.
    bool same_but_columns(const TableRowPlan& other) const {
        return index == other.index && last == other.last && lit == other.lit &&
               cells_before == other.cells_before && table_span == other.table_span &&
               aligns == other.aligns && spanning == other.spanning &&
               unbounded_cells == other.unbounded_cells && scroll == other.scroll &&
               redraw.id() == other.redraw.id() && options == other.options;
    }
};

/// The row `cells` of a table, drawn as `plan` says. The element borrows nothing from them.
Element render_table_row(const TableRow& cells, const TableRowPlan& plan, const NodeContext& nodes,
                         Context& context);

}  // namespace quorbin::tamsi::base::text
