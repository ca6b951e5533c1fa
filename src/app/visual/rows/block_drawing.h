#pragma once

#include "app/visual/rows/blocks.h"
#include "app/visual/rows/drawing.h"
#include "app/visual/rows/inside.h"
#include "platform/entity/entity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What the drawings of a row's blocks keep of each block, shared by the files that draw them.
namespace quorbin::application::visual::rows {

/// Everything that a block's elements are made from, compared between frames.
struct BlockLook {
    ElementId id;
    /// Held in the build it came from, not copied: a long paragraph's nodes are many. A drawing taken again
    /// holds the equal node of the build it was taken for, not that of the build it was drawn from: each of
    /// a long list's items, drawn at a different key, would keep a build of the whole list alive.
    std::shared_ptr<const BlockNode> node;
    std::vector<LeafKey> leaves;
    tamsi::base::text::FlowPosition position;
    /// Of a block in a list's item.
    std::optional<tamsi::base::text::BlockRenderOptions> options;
    /// Of its own leaves.
    std::vector<std::pair<LeafKey, tamsi::base::text::ColorRanges>> foreground;
    tamsi::base::text::LeafColorRanges backgrounds;
    BlockSurroundings around;
    /// Of a long list or table at the top of the row that holds the caret: the parts of it to build.
    std::optional<tamsi::base::text::ItemBand> band;

    /// Where it stands and what it is drawn with.
    bool same_place(const BlockLook& other) const {
        return id == other.id && position == other.position && options == other.options &&
               around == other.around && band == other.band;
    }
    /// All but the node.
    bool same_surroundings(const BlockLook& other) const {
        return same_place(other) && foreground == other.foreground && backgrounds == other.backgrounds;
    }
    bool operator==(const BlockLook& other) const;
};

/// What a block's view draws, and what it keeps of its drawing. The drawings that hand the view out read and
/// change it here, not through the view: a list's drawing, taken again while the view of one of its items
/// draws anew, must not count as drawn from that view.
struct BlockState {
    BlockLook look;
    std::shared_ptr<const tamsi::base::text::NodeContext> nodes;
    /// The drawings of the blocks of the list items inside it.
    std::shared_ptr<BlockDrawings> inside = std::make_shared<BlockDrawings>();
    /// The drawings of the rows of the tables inside it.
    std::shared_ptr<TableRowDrawings> table_rows = std::make_shared<TableRowDrawings>();
    ViewDrawing drawing;
    /// Set for the frame in which it is drawn again in the place of its last drawing, inside the drawing of a
    /// list taken again: where it then tells its leaves lie.
    std::weak_ptr<LastDrawing> in_place;
    std::uint64_t in_place_frame = 0;
    /// Of a list drawn anew: how many places on its leaves after the edit stand from where they stood in its
    /// last drawing, where its items' drawings may be found.
    LeafKey moved = 0;
    /// Of a block of a list's item: counts each frame in which its view makes its elements, to be laid out
    /// and painted.
    std::shared_ptr<std::size_t> items_rendered;
    /// Of a long list at the top of the row that holds the caret: the leaf of the caret, whose item is built.
    std::optional<LeafKey> caret;
};

/// Draws a block of `BlockState` in a view of its own.
class BlockView;

struct BlockDrawing {
    Entity<BlockView> view;
    /// The view's.
    std::shared_ptr<BlockState> state;
    /// Its last frame, with the view's look.
    LastDrawing last;
    /// Of the look's node; 0 for none.
    std::uint64_t stamp = 0;
    /// Of the first block of a list's item: the item's height as laid out with the room above it, below 0
    /// until it is, and that room. The height is kept here, where the item's box writes it, not on its own;
    /// what else the item was drawn with is in its `ItemRecord`.
    float item_height = -1;
    float item_gap = 0;
    /// Of a block of a list's item: it stands in its place unbuilt, in a box of the list's drawing.
    bool stood_in = false;
    /// Of a block of a list's item drawn in a run of items: where its drawing stands from the kept drawing
    /// of its row, in which it is copied, and the frame in which a copy of that or of the run last put it in
    /// its place.
    Point in_row;
    std::uint64_t copied_in = 0;
};

/// What a list's item was drawn with, kept beside the drawings at the place of its first block: at each key
/// the band asks it of every item of a long list, whose drawings lie apart in memory, and only those of the
/// items it then takes are read.
struct ItemRecord {
    /// The item's; 0 for no item drawn from this place.
    std::uint64_t stamp = 0;
    /// The markers' room beside it, and how many blocks it has.
    float room = 0;
    std::uint32_t blocks = 0;
    /// Those of its first block.
    tamsi::base::text::BlockRenderOptions options;
    /// The first leaf of its first block, and the first and last leaves of all its blocks, if they draw any.
    std::optional<LeafKey> first;
    std::optional<std::pair<LeafKey, LeafKey>> leaves;

    /// As where its leaves stand `moved` places on.
    void move(LeafKey by) {
        if (first)
            *first += by;
        if (leaves) {
            leaves->first += by;
            leaves->second += by;
        }
    }
};

/// The first leaf that a block draws, if any.
std::optional<LeafKey> first_leaf(const BlockNode& node);

/// The last drawing of a block of a list's item, taken again as it stands.
Element drawn_as_kept(const std::shared_ptr<BlockDrawing>& drawn);

}  // namespace quorbin::application::visual::rows
