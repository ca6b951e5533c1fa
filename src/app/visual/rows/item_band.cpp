#include "app/visual/rows/block_drawing.h"
#include "app/visual/rows/blocks.h"
#include "app/visual/rows/drawing.h"
#include "app/visual/rows/inside.h"
#include "platform/element/cached_scope.h"
#include "platform/element/div.h"
#include "platform/layout/layout_style.h"
#include "platform/window/context.h"
#include "tamsi/base/text/inline/editor_sink.h"
#include "tamsi/base/text/render/block.h"

#include <algorithm>
#include <tuple>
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

using RunDrawings = std::vector<std::shared_ptr<BlockDrawing>>;

/// What a run's drawing is made from: the rows, and each item's view, the room above it and its block's
/// height as laid out.
struct RunInputs {
    text::RunRows rows;
    std::vector<std::tuple<EntityId, float, float>> items;

    bool operator==(const RunInputs&) const = default;
};

/// Where a run last stood.
struct RunPlace {
    Point origin;
};

/// What the kept drawing of one row of a run is made from.
struct RowInputs {
    text::RunRows rows;
    float height = 0;

    bool operator==(const RowInputs&) const = default;
};

/// Around the kept drawing of one row of a run, while the run's drawing is drawn afresh: its block's drawing,
/// copied with the row to another place, learns where it stands now, and its leaves move with it.
class RowFrame final : public ElementNode {
public:
    RowFrame(std::shared_ptr<BlockDrawing> drawn, Element child)
        : drawn_(std::move(drawn)), child_(std::move(child)) {}

    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        LastDrawing& last = drawn_->last;
        child_.prepaint(context);
        const std::uint64_t frame = context.frame_number();
        if (last.frame == frame) {
            // Drawn afresh, its block told where it stands.
            drawn_->in_row = last.origin - bounds.origin;
            return;
        }
        const Point now = bounds.origin + drawn_->in_row;
        if (now != last.origin)
            text::move_leaf_geometry(last.geometry, now - last.origin, context.content_mask());
        last.origin = now;
        drawn_->copied_in = frame;
    }

    void paint(Bounds, Context& context) override { child_.paint(context); }

private:
    std::shared_ptr<BlockDrawing> drawn_;
    Element child_;
};

/// Around a run's drawing: its blocks' drawings, copied with it, learn where they stand now, and where their
/// leaves lie, as `drawn_again` has a block's drawing learn it, and the editor hears of those leaves.
class RunFrame final : public ElementNode {
public:
    RunFrame(ElementId id, std::shared_ptr<const RunDrawings> drawings, Element child)
        : id_(id), drawings_(std::move(drawings)), child_(std::move(child)) {}

    ElementId element_id() const override { return id_; }
    LayoutId request_layout(Context& context) override { return child_.request_layout(context); }

    void prepaint(Bounds bounds, Context& context) override {
        RunPlace& place = context.element_state<RunPlace>();
        text::EditorSink* const outer = text::EditorSink::current();
        // A block drawn in the run's drawing afresh tells of its leaves itself, and notes the frame.
        for (const auto& drawn : *drawings_) {
            drawn->last.frame = 0;
            drawn->copied_in = 0;
        }
        text::LeafGeometries told =
            text::collect_leaf_geometry(backgrounds(), [&] { child_.prepaint(context); }, &context);
        const std::uint64_t frame = context.frame_number();
        const Point offset = bounds.origin - place.origin;
        for (const auto& drawn : *drawings_) {
            LastDrawing& last = drawn->last;
            if (last.frame != frame && drawn->copied_in != frame) {
                // Copied with the run, which stands `offset` on from where it stood.
                if (offset != Point{})
                    text::move_leaf_geometry(last.geometry, offset, context.content_mask());
                last.origin = last.origin + offset;
                drawn->copied_in = frame;
            }
            if (last.frame != frame) {
                // Copied, with the run or its row: neither drawn afresh nor told where it stands.
                last.frame = frame;
                const ViewDrawing& drawing = drawn->state->drawing;
                if (drawing.rendered == frame) {
                    // Drawn again inside the copy, in its place, as its content changed: it told of its
                    // leaves, and at another height it is laid out in the next frame.
                    for (const LeafKey leaf : drawn->state->look.leaves) {
                        if (auto found = told.find(leaf); found != told.end())
                            last.geometry.insert_or_assign(leaf, std::move(found->second));
                    }
                    if (last.height && *drawing.content_height != *last.height) {
                        last.height.reset();
                        context.request_animation_frame();
                    }
                }
            }
            if (outer)
                text::report_leaf_geometry(last.geometry, *outer);
        }
        place.origin = bounds.origin;
    }

    void paint(Bounds, Context& context) override { child_.paint(context); }

private:
    /// Those of the blocks' own leaves, for a block drawn again inside the copy.
    const text::LeafColorRanges& backgrounds() {
        for (const auto& drawn : *drawings_) {
            for (const auto& [leaf, colours] : drawn->state->look.backgrounds)
                backgrounds_.emplace(leaf, colours);
        }
        return backgrounds_;
    }

    ElementId id_;
    std::shared_ptr<const RunDrawings> drawings_;
    Element child_;
    text::LeafColorRanges backgrounds_;
};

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

namespace quorbin::application::visual::rows {

std::optional<Element> BlockDrawings::kept_run(std::span<const text::RunItem> items,
                                               const text::RunRows& rows, float height,
                                               const text::NodeContext& nodes, Context& context) {
    Inside* const here = inside_now;
    if (!here || !here->drawings || &nodes != here->nodes.get() || items.empty())
        return std::nullopt;
    BlockDrawings& drawings = *here->drawings;
    auto run = std::make_shared<RunDrawings>();
    run->reserve(items.size());
    RunInputs inputs{.rows = rows};
    inputs.items.reserve(items.size());
    for (const text::RunItem& each : items) {
        if (each.first.slot >= each.first.slots || each.item->children.empty())
            return std::nullopt;
        const std::uint32_t index = here->index_of(each.first);
        if (!drawings.takes_as_kept(index, each.item->children.front(), *here, context))
            return std::nullopt;
        const std::shared_ptr<BlockDrawing>& drawn = drawings.blocks_[index];
        // Its block alone sets the row's height: the marker left out of the run takes none.
        if (drawn->item_height - drawn->item_gap != drawn->last.laid_out_height)
            return std::nullopt;
        inputs.items.emplace_back(drawn->view.id(), each.gap, drawn->last.laid_out_height);
        run->push_back(drawn);
    }
    const std::uint64_t frame = context.frame_number();
    for (const std::shared_ptr<BlockDrawing>& drawn : *run) {
        // Drawn now, in the run's drawing, as `item_block` takes it.
        drawn->stood_in = false;
        drawn->stamp = 0;
        drawn->state->inside->taken_whole(frame, context);
    }
    LayoutStyle style;
    style.size.width = full_length;
    style.size.height = px(height);
    style.flex_grow = 0;
    style.flex_shrink = 0;
    std::vector<float> gaps;
    gaps.reserve(items.size());
    for (const text::RunItem& each : items)
        gaps.push_back(each.gap);
    Element drawing = memo_in_tree_pixels(
        "items", std::move(inputs), style, [run, rows, gaps = std::move(gaps)](Context&) -> Element {
            // Each row a kept drawing of its own, found by its block's view: a run drawn afresh, as one moved
            // past an Enter whose rooms above its items changed, copies each row that only moved.
            Div column = div().w_full().min_w(0_px);
            for (std::size_t at = 0; at < run->size(); ++at) {
                const std::shared_ptr<BlockDrawing>& drawn = (*run)[at];
                LayoutStyle row;
                row.size.width = full_length;
                row.size.height = px(drawn->last.laid_out_height);
                row.flex_grow = 0;
                row.flex_shrink = 0;
                Element kept = memo_in_tree_pixels(
                    {"kept-row", drawn->view.id()}, RowInputs{rows, drawn->last.laid_out_height}, row,
                    [drawn, rows](Context&) -> Element {
                        return text::run_row(rows, 0, drawn_as_kept(drawn));
                    },
                    KeptBy::View);
                column.child(
                    div().w_full().min_w(0_px).pt(px(gaps[at])).child(RowFrame(drawn, std::move(kept))));
            }
            return column;
        });
    return RunFrame({"kept-run", items.front().item->stamp.value}, std::move(run), std::move(drawing));
}

}  // namespace quorbin::application::visual::rows
