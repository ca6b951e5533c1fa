#include "app/visual/rows/block_drawing.h"
#include "app/visual/rows/blocks.h"
#include "app/visual/rows/drawing.h"
#include "app/visual/rows/inside.h"

#include <algorithm>
#include <utility>
#include <vector>

// The band of a long list: only the items about the view and the caret are built, and runs of the others
// stand in the list's drawing at the heights their last drawings were laid out at.
namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;

namespace {

/// How many of the item's blocks are drawn.
std::size_t shown_blocks(const text::ListItem& item) {
    return static_cast<std::size_t>(
        std::ranges::count_if(item.children, [](const BlockNode& child) { return !child.is_invisible(); }));
}

}  // namespace

std::optional<text::ItemBand> BlockDrawings::item_band(const text::ListBlock& list,
                                                       const text::NodeContext& nodes) {
    const Inside* const here = inside_now;
    if (!here || !here->drawings || &nodes != here->nodes.get() || !here->band ||
        here->owner->as<text::ListBlock>() != &list)
        return std::nullopt;
    return *here->band;
}

std::optional<float> BlockDrawings::kept_item(const text::ListItem& item, text::ItemBlockPlace first,
                                              const text::BlockRenderOptions& options, float room,
                                              const text::NodeContext& nodes, Context&) {
    Inside* const here = inside_now;
    if (!here || !here->drawings || &nodes != here->nodes.get() || first.slot >= first.slots)
        return std::nullopt;
    const std::size_t shown = shown_blocks(item);
    const std::uint32_t index = here->index_of(first);
    return here->drawings->keep_item(item, index, shown, options, room, here->owner, here->nodes,
                                     here->caret);
}

Element BlockDrawings::measured_item(Element box, const text::ListItem& item, text::ItemBlockPlace first,
                                     float gap, float room, const text::NodeContext& nodes) {
    Inside* const here = inside_now;
    const std::size_t shown = shown_blocks(item);
    if (!here || !here->drawings || &nodes != here->nodes.get() || shown == 0 || first.slot >= first.slots)
        return box;
    const std::uint32_t index = here->index_of(first);
    BlockDrawings& drawings = *here->drawings;
    auto& blocks = drawings.blocks_;
    if (index + shown > blocks.size() || !blocks[index] || !blocks[index]->view ||
        !blocks[index]->state->look.options)
        return box;
    BlockDrawing& head = *blocks[index];
    ItemRecord record{.stamp = item.stamp.value,
                      .room = room,
                      .blocks = static_cast<std::uint32_t>(shown),
                      .options = *head.state->look.options};
    for (std::size_t k = 0; k < shown; ++k) {
        const BlockDrawing* const drawn = blocks[index + k].get();
        if (!drawn || !drawn->view)
            return box;
        const std::vector<LeafKey>& leaves = drawn->state->look.leaves;
        if (leaves.empty())
            continue;
        if (k == 0)
            record.first = leaves.front();
        record.leaves = {record.leaves ? record.leaves->first : leaves.front(), leaves.back()};
    }
    if (drawings.items_.size() <= index)
        drawings.items_.resize(index + 1);
    drawings.items_[index] = record;
    head.item_height = -1;
    head.item_gap = gap;
    // Its height as laid out, not as it fell on pixels where it stood: the heights of a run of items kept
    // add up to where the item after them starts, wherever the run stands now.
    return measured(std::move(box), std::shared_ptr<float>(blocks[index], &head.item_height),
                    Measure::LaidOut);
}

void BlockDrawings::set_band(std::optional<text::ItemBand> band, std::optional<LeafKey> caret,
                             std::shared_ptr<const LastDrawing> row, float room) {
    band_ = band;
    caret_ = caret;
    row_ = std::move(row);
    room_ = room;
}

std::optional<float> BlockDrawings::keep_item(const text::ListItem& item, std::size_t index,
                                              std::size_t shown, const text::BlockRenderOptions& options,
                                              float room, const std::shared_ptr<const BlockNode>& owner,
                                              const std::shared_ptr<const text::NodeContext>& nodes,
                                              std::optional<LeafKey> caret) {
    // Every drawing kept was drawn with what the blocks were last drawn with.
    if (!in_order_ || !same_around_ || shown == 0 || item.stamp.value == 0)
        return std::nullopt;
    if (!stamps_made_) {
        for (std::size_t at = 0; at < last_items_.size(); ++at) {
            if (last_items_[at].stamp != 0)
                stamps_.emplace_back(last_items_[at].stamp, at);
        }
        // Of two drawings of one stamp, the first is found.
        std::ranges::sort(stamps_);
        stamps_made_ = true;
    }
    const auto found = std::ranges::lower_bound(stamps_, item.stamp.value, {},
                                                &std::pair<std::uint64_t, std::size_t>::first);
    if (found == stamps_.end() || found->first != item.stamp.value)
        return std::nullopt;
    const std::size_t from = found->second;
    const ItemRecord& was = last_items_[from];
    // Laid out as it would be now: as wide, with the same text and style, its first block drawn alike.
    if (was.room != room || was.blocks != shown || was.options != options || from + shown > last_.size() ||
        !last_[from] || last_[from]->item_height < 0)
        return std::nullopt;
    std::vector<const BlockNode*>& blocks = item_blocks_;
    blocks.clear();
    for (const BlockNode& child : item.children) {
        if (!child.is_invisible())
            blocks.push_back(&child);
    }
    const std::optional<LeafKey> now = first_leaf(*blocks.front());
    if (was.first.has_value() != now.has_value())
        return std::nullopt;
    // Where an edit before it made or took leaves, its leaves stand that many places on.
    const LeafKey moved = now ? *now - *was.first : 0;
    if (caret && was.leaves && was.leaves->first + moved <= *caret && *caret <= was.leaves->second + moved)
        return std::nullopt;
    for (std::size_t k = 0; k < shown; ++k) {
        const std::shared_ptr<BlockDrawing>& drawn = last_[from + k];
        if (!drawn || !drawn->view || (index + k < blocks_.size() && blocks_[index + k]))
            return std::nullopt;
        if (moved != 0 && !drawn->state->inside->moves_with(*blocks[k]))
            return std::nullopt;
    }
    if (blocks_.size() < index + shown)
        blocks_.resize(index + shown);
    if (items_.size() <= index)
        items_.resize(index + 1);
    items_[index] = was;
    items_[index].move(moved);
    for (std::size_t k = 0; k < shown; ++k) {
        std::shared_ptr<BlockDrawing>& slot = blocks_[index + k];
        slot = std::move(last_[from + k]);
        BlockState& state = *slot->state;
        // It holds the equal node of the present build, as a drawing taken again does.
        state.look.node = std::shared_ptr<const BlockNode>(owner, blocks[k]);
        if (moved != 0) {
            move_leaves(*slot, moved);
            if (!state.inside->empty())
                state.inside->move_leaves(state.look.node, moved, nodes);
            state.nodes = nodes;
        }
        slot->stood_in = true;
    }
    return blocks_[index]->item_height - blocks_[index]->item_gap;
}

}  // namespace quorbin::application::visual::rows
