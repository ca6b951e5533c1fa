#pragma once

#include "platform/element/element.h"
#include "platform/element/scroll_handle.h"
#include "tamsi/base/text/model/document.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/table_columns.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorbin::tamsi::base::text {

/// All that the rows of a table are drawn with besides their cells: the columns they line up with.
struct TableLayout {
    /// The start of the table's span, which its cells' leaves are keyed by.
    std::optional<size_t> table_start;
    std::vector<TableColumn> columns;
    std::vector<ColumnAlign> aligns;
    /// Whether a cell of the table spans columns, which lays every row out by its columns' shares.
    bool spanning = false;
    float ruled_width = 0;
    /// Of a table that scrolls sideways.
    std::optional<ScrollHandle> scroll;
    /// The table's.
    BlockRenderOptions options;

    bool operator==(const TableLayout&) const = default;
};

/// A row's place in its table. A row whose cells and place are as before draws as before.
struct TableRowLayout {
    std::shared_ptr<const TableLayout> table;
    size_t index = 0;
    bool last = false;
    /// How many cells the rows above draw.
    size_t cells_before = 0;

    bool operator==(const TableRowLayout& other) const {
        return index == other.index && last == other.last && cells_before == other.cells_before &&
               (table == other.table || (table && other.table && *table == *other.table));
    }
};

/// A row of a table, for `RenderHooks::table_row`.
struct TableRowDrawing {
    ElementId id;
    const TableRow* cells = nullptr;
    TableRowLayout layout;
    /// Whether its height follows from its cells' nodes and its place alone: none holds an image, whose size
    /// changes with what it loads. Its objects' own drawings are the owner's to weigh.
    bool steady = true;
    /// Draws it as the table does. It holds the table and the node context by reference: they must outlive
    /// the frame it is drawn in.
    std::function<Element(Context&)> render;
};

}  // namespace quorbin::tamsi::base::text
