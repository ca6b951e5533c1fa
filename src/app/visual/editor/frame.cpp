/*
 * Answers caret and hit-test questions from the leaves kept from a layout. Queries about one leaf
 * go through find and give nothing when that leaf was not laid out. For a point on screen, nearest
 * chooses the leaf, then caret_at or line_ends turns the point into shown offsets, with the side
 * given as true for downstream affinity.
 */
#include "app/visual/editor/frame.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace quorbin::application::visual::editor {

using latex::projection::LeafKey;
using latex::projection::Shown;
using tamsi::base::text::Affinity;
using tamsi::base::text::LeafCaret;

// Using the whole cell puts a point in its blank part at distance zero, though no text lies there.
Bounds leaf_box(const LeafGeometry& leaf) {
    return leaf.cell ? *leaf.cell : leaf.bounds();
}

Frame::Frame(std::unordered_map<LeafKey, LeafGeometry> leaves) : leaves_(std::move(leaves)) {
    // A leaf without pieces has no place for a caret, so it counts as not laid out, even if it has
    // a cell.
    std::erase_if(leaves_, [](const auto& leaf) { return leaf.second.pieces.empty(); });
}

// The pointer refers into the map and must not be kept once the frame is cleared or replaced.
const LeafGeometry* Frame::find(LeafKey leaf) const {
    const auto found = leaves_.find(leaf);
    return found == leaves_.end() ? nullptr : &found->second;
}

std::optional<float> Frame::line_height(LeafKey leaf) const {
    const LeafGeometry* found = find(leaf);
    return found ? std::optional(found->line_height()) : std::nullopt;
}

std::optional<Point> Frame::point(LeafKey leaf, Shown shown, bool after) const {
    const LeafGeometry* found = find(leaf);
    if (!found)
        return std::nullopt;
    // A leaf's shown text is the text of its laid out paragraph.
    return found->position_for_caret({shown.value(), after ? Affinity::Downstream : Affinity::Upstream});
}

// Covers the pieces alone, even for a leaf that fills a table cell, unlike leaf_box.
std::optional<Bounds> Frame::bounds(LeafKey leaf) const {
    const LeafGeometry* found = find(leaf);
    return found ? std::optional(found->bounds()) : std::nullopt;
}

std::optional<LeafKey> Frame::nearest(Point point) const {
    std::optional<LeafKey> best;
    auto best_distance = std::tuple(std::numeric_limits<float>::infinity(), 0.0f);
    for (const auto& [key, leaf] : leaves_) {
        const Bounds box = leaf_box(leaf);
        // Zero within the box's vertical extent, else the gap to the closer edge: for a box from
        // 10 to 30, a y of 35 gives 5 and a y of 20 gives 0.
        const float dy = std::max({box.top() - point.y, point.y - box.bottom(), 0.0f});
        const float dx = std::max({box.left() - point.x, point.x - box.right(), 0.0f});
        // Tuples compare the vertical gap first, so a leaf level with the point but 300 away
        // sideways beats one directly below it at a gap of 1.
        const auto distance = std::tuple(dy, dx);
        // Ties go to the smaller key, so that the answer does not depend on the map's order.
        if (!best || distance < best_distance || (distance == best_distance && key < *best)) {
            best = key;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<std::pair<Shown, bool>> Frame::caret_at(LeafKey leaf, Point point) const {
    const LeafGeometry* found = find(leaf);
    if (!found)
        return std::nullopt;
    const LeafCaret caret = found->caret_for_position(point);
    return std::pair(Shown{caret.offset}, caret.affinity == Affinity::Downstream);
}

std::optional<motion::LineEnds> Frame::line_ends(LeafKey leaf, Point point) const {
    const LeafGeometry* found = find(leaf);
    if (!found)
        return std::nullopt;
    // The point selects which line of a wrapped leaf is meant.
    const auto [start, end] = found->line_ends(point);
    return motion::LineEnds{{Shown{start.offset}, start.affinity == Affinity::Downstream},
                            {Shown{end.offset}, end.affinity == Affinity::Downstream}};
}

}  // namespace quorbin::application::visual::editor
