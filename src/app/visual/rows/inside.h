#pragma once

#include "app/visual/rows/blocks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// What a block being drawn anew lends to the drawings inside it: its list items' blocks and its tables' rows
// are drawn through the drawings it keeps of them.
namespace quorbin::application::visual::rows {

/// One row's last drawing.
struct TableRowDrawing;

/// The last drawings of the rows of the tables that a block draws, table by table in the order in which it
/// draws them.
struct TableRowDrawings {
    std::vector<std::vector<std::shared_ptr<TableRowDrawing>>> tables;
    /// While a table is drawn whose rows came or went since its last drawing, as at an Enter that makes a
    /// row: the drawings of its rows in that drawing, which the rows after the change take in their new
    /// places, and how many more rows it had then.
    std::vector<std::shared_ptr<TableRowDrawing>> before;
    std::ptrdiff_t fewer = 0;
    /// Of the tables of a block drawn in the row's own drawing: how far below the top of the row's blocks the
    /// first table's rows started when both were last laid out in one frame, and the part of that table to
    /// build, from there.
    std::optional<float> top;
    std::optional<tamsi::base::text::ItemBand> band;

    bool all_measured() const;
};

/// The blocks of a list's items inside a block being drawn anew: where `BlockDrawings::item_block` draws
/// them. Main thread.
struct Inside {
    BlockDrawings* drawings = nullptr;
    /// The block's node, which holds theirs.
    std::shared_ptr<const BlockNode> owner;
    ElementId id;
    std::shared_ptr<const tamsi::base::text::NodeContext> nodes;
    const tamsi::base::text::LeafColorRanges* backgrounds = nullptr;
    const BlockSurroundings* around = nullptr;
    /// The list whose items' blocks are being drawn, and the places of its blocks among the drawings: a
    /// block that draws more than one list keeps those of each after the one before.
    const tamsi::base::text::ListBlock* list = nullptr;
    std::uint32_t list_from = 0;
    std::uint32_t next = 0;
    /// The block's drawings of its tables' rows, and the table being drawn among them, if any.
    TableRowDrawings* table_rows = nullptr;
    std::optional<std::size_t> table;
    /// Of the block's own list, if long: the parts of it to build, and the caret's leaf.
    const tamsi::base::text::ItemBand* band = nullptr;
    std::optional<LeafKey> caret;

    /// The place among the drawings of the block at `place` of a list.
    std::uint32_t index_of(tamsi::base::text::ItemBlockPlace place) {
        if (place.list != list) {
            list = place.list;
            list_from = next;
            next += static_cast<std::uint32_t>(place.slots);
        }
        return list_from + static_cast<std::uint32_t>(place.slot);
    }
};

/// The block being drawn anew, if any. Main thread.
extern Inside* inside_now;

}  // namespace quorbin::application::visual::rows
