#include "platform/layout/layout_tree.h"

#include "platform/layout/box.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorbin {

using layout::Box;
using layout::HeightKind;
using layout::Node;

/// Nodes never move, because a measure function may add more of them in the middle of a layout.
struct LayoutTree::Nodes {
    static constexpr std::size_t chunk_size = 256;

    Node& operator[](LayoutId id) {
        const std::size_t index = std::to_underlying(id);
        return chunks[index / chunk_size][index % chunk_size];
    }

    LayoutId add(const LayoutStyle& style, float rem_size) {
        if (count == chunks.size() * chunk_size)
            chunks.emplace_back().reserve(chunk_size);
        chunks[count / chunk_size].emplace_back(style, rem_size, scale_factor);
        return LayoutId{count++};
    }

    std::vector<std::vector<Node>> chunks;
    std::uint32_t count = 0;
    /// How many nodes the recent frames asked for: the most of them, fading by an eighth at each frame.
    std::uint32_t recent = 0;
    float scale_factor = 1;
};

LayoutTree::LayoutTree() : nodes_(std::make_unique<Nodes>()) {}

LayoutTree::~LayoutTree() = default;

void LayoutTree::clear() {
    Nodes& nodes = *nodes_;
    // A frame that lays out a long list whole asks for tens of thousands of nodes, and the frames after it
    // for far fewer: the memory goes once it holds more than twice what the recent frames asked for, so that
    // frames of a few sizes in turn keep theirs.
    nodes.recent = std::max(nodes.count, nodes.recent - nodes.recent / 8);
    const std::size_t wanted = (nodes.recent + Nodes::chunk_size - 1) / Nodes::chunk_size;
    if (nodes.chunks.size() > 2 * wanted)
        nodes.chunks.resize(wanted);
    for (auto& chunk : nodes.chunks)
        chunk.clear();
    nodes.count = 0;
}

std::size_t LayoutTree::nodes_held() const {
    return nodes_->chunks.size() * Nodes::chunk_size;
}

void LayoutTree::set_scale_factor(float scale_factor) {
    nodes_->scale_factor = scale_factor;
}

LayoutId LayoutTree::add(const LayoutStyle& style, float rem_size, std::span<const LayoutId> children) {
    const LayoutId id = nodes_->add(style, rem_size);
    Node** link = &(*nodes_)[id].first_child;
    for (const LayoutId child : children) {
        *link = &(*nodes_)[child];
        link = &(*link)->next_sibling;
    }
    *link = nullptr;
    return id;
}

LayoutId LayoutTree::add_measured(const LayoutStyle& style, float rem_size, MeasureFunction measure) {
    const LayoutId id = nodes_->add(style, rem_size);
    (*nodes_)[id].measure = std::move(measure);
    return id;
}

void LayoutTree::compute(LayoutId root, AvailableSize available, Point origin) {
    Node& node = (*nodes_)[root];
    if (!node.is_displayed())
        return;
    Box box(node, {available.width.definite(), available.height.definite()});
    box.margin = {};

    const auto room = available.width.definite();
    const bool is_block = node.style.display == BoxDisplay::Block && !node.measure;
    const bool fills_width = available.width.kind() == AvailableSpace::Kind::Exactly || (room && is_block);
    const float width = fills_width ? box.filling_width(*room) : box.preferred_width(available.width);

    if (!box.size.vertical && available.height.kind() == AvailableSpace::Kind::Exactly)
        box.size.vertical = available.height.definite();
    box.place({origin, {width, box.preferred_height(width)}},
              box.size.vertical ? HeightKind::Definite : HeightKind::FromContent);
}

Bounds LayoutTree::bounds(LayoutId id) const {
    return snap_to_device((*nodes_)[id].bounds, nodes_->scale_factor);
}

Bounds LayoutTree::laid_out_bounds(LayoutId id) const {
    return (*nodes_)[id].bounds;
}

Size LayoutTree::scrollable_size(LayoutId id) const {
    const Node& node = (*nodes_)[id];
    Point reach = node.bounds.bottom_right();
    for (const Node* child = node.first_child; child; child = child->next_sibling) {
        if (!child->is_displayed())
            continue;
        // An absolute child that covers the box, as a scrollbar's layer does, must not make it scroll.
        const Size beyond = child->is_in_flow() ? child->trailing_margin + node.trailing_frame : Size{};
        reach.x = std::max(reach.x, child->bounds.right() + beyond.width);
        reach.y = std::max(reach.y, child->bounds.bottom() + beyond.height);
    }
    return snap_to_device(Bounds::from_corners(node.bounds.origin, reach), nodes_->scale_factor).size;
}

}  // namespace quorbin
