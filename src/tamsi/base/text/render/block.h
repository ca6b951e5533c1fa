#pragma once

#include "platform/element/element.h"
#include "platform/layout/layout_direction.h"
#include "tamsi/base/text/model/document.h"

#include <optional>
#include <vector>

namespace quorbin::tamsi::base::text {

struct NodeContext;
struct RunRows;

/// Where a block stands among its siblings, which decides the space around it.
struct FlowPosition {
    enum class Previous : std::uint8_t { Nothing, Heading, ThematicBreak, Other };

    /// The nearest earlier sibling that shows.
    Previous previous = Previous::Nothing;
    int heading_level = 0;
    bool last = false;
    /// In pixels: the room at the start of a paragraph's first line that a heading run in before it
    /// takes. Siblings do not inherit it.
    float run_in = 0;
    /// Of a list item's first paragraph that begins with the item's own label: how many of its inline nodes
    /// the label is, and the width in pixels of the marker's column that the label stands in, before the
    /// paragraph. Siblings do not inherit them.
    size_t label_nodes = 0;
    float label_column = 0;

    static FlowPosition at(std::span<const BlockNode> blocks, size_t index, bool last);
    /// That of the sibling after `block`, if `block` has this one.
    FlowPosition after(const BlockNode& block) const;

    bool first() const { return previous == Previous::Nothing; }
    bool operator==(const FlowPosition&) const = default;
};

struct BlockRenderOptions {
    FlowPosition position;
    /// Among its siblings. It tells apart the blocks that have no source span.
    size_t index = 0;
    /// How many lists it is in.
    size_t depth = 0;
    bool no_gap = false;
    /// Whether it lies in a task item, and in no other item inside that.
    bool in_task = false;
    /// That of the block around it, which one without letters of its own takes (`BlockDirection::OwnText`).
    LayoutDirection direction = LayoutDirection::LeftToRight;
    /// What a container around it asks for, over what the block's direction gives.
    std::optional<TextAlign> align;

    bool operator==(const BlockRenderOptions&) const = default;
};

/// The element borrows nothing from `block` or `nodes`.
Element render_block(const BlockNode& block, const BlockRenderOptions& options, const NodeContext& nodes,
                     Context& context);

/// `block` in a box of its own id, for an editor that draws blocks one by one.
Element render_with_id(const BlockNode& block, ElementId id, FlowPosition position, const NodeContext& nodes,
                       Context& context);
/// As above, for a block that lies inside another, such as a list's item, and is drawn with its `options`.
Element render_with_id(const BlockNode& block, ElementId id, const BlockRenderOptions& options,
                       const NodeContext& nodes, Context& context);

/// While it lives, the paragraphs of an editor's leaves that are drawn take element ids counted from
/// `first`, the first leaf of what is drawn, rather than their own keys: a drawing of its own that an edit
/// before it moved by whole leaves keeps the ids, and what its elements keep from frame to frame, such as
/// a flow's lines. What is drawn with it must lie in a box whose id is its own. Main thread.
class LeafIdsFrom {
public:
    explicit LeafIdsFrom(LeafKey first);
    ~LeafIdsFrom();
    LeafIdsFrom(const LeafIdsFrom&) = delete;
    LeafIdsFrom& operator=(const LeafIdsFrom&) = delete;

private:
    LeafKey outer_;
};

/// A block of a list's item as it was drawn before and as it is now, with the options it is drawn with.
struct ItemBlockPair {
    const BlockNode* before = nullptr;
    const BlockNode* now = nullptr;
    BlockRenderOptions options;
    /// Whether the items of the two have one stamp (`ListItem::stamp`): `now` then draws what `before` drew,
    /// uncompared.
    bool same_item = false;
};

/// Where `now`, a list drawn with `options`, draws what `before` drew but for what the blocks of its items
/// hold (the same items, markers, labels, numbers and lists inside them, each block drawn with the same
/// options), those blocks of the two, paired in the order that `render_list` hands them to
/// `NodeContext::item_block`: a list inside an item is one of them.
std::optional<std::vector<ItemBlockPair>> item_blocks_between(const BlockNode& before, const BlockNode& now,
                                                              const BlockRenderOptions& options,
                                                              const NodeContext& nodes, Context& context);

/// The row of an item of a run that `NodeContext::kept_run` draws: `block` after the markers' room left
/// blank, with `gap` above it, as an item of one row is drawn.
Element run_row(const RunRows& rows, float gap, Element block);

/// The top-level block at `index`.
Element render_root_block(const ParsedDocument& document, size_t index, const NodeContext& nodes,
                          Context& context);

/// In pixels.
float body_font_size(const NodeContext& nodes, const Context& context);
float heading_size(int level, const NodeContext& nodes, const Context& context);

}  // namespace quorbin::tamsi::base::text
