#pragma once

#include "platform/layout/geometry.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace quorbin {

/// Where in the viewport an item is wanted.
enum class ScrollStrategy : std::uint8_t { Top, Center, Bottom, Nearest };

/// The offset on one axis that puts what lies `start` into the content and is `length` long at `strategy`.
/// It is not clamped.
float offset_showing(float start, float length, float viewport, float offset, ScrollStrategy strategy);

/// The scroll position of a box. Copies share it. An offset is 0 at the start and negative further on; any
/// value may be set, and the box brings it into range when it is next laid out. Setting one draws nothing:
/// notify the view.
class ScrollHandle {
public:
    ScrollHandle();

    Point offset() const { return state_->offset; }
    void set_offset(Point offset) const { state_->offset = offset; }

    // As of the last layout.

    /// How far the content can move on each axis; never negative.
    Size max_offset() const { return state_->max_offset; }
    Bounds bounds() const { return state_->bounds; }
    Size content_size() const { return bounds().size + max_offset(); }
    std::size_t children_count() const { return state_->child_bounds.size(); }
    /// Where a child lies in the window when the offset is 0.
    std::optional<Bounds> bounds_for_item(std::size_t index) const;

    // Carried out at the next layout.

    void scroll_to_item(std::size_t index, ScrollStrategy strategy = ScrollStrategy::Nearest) const;

    // For the element that scrolls.

    /// Records a layout, carries out what was asked for, and returns the offset, now within range.
    Point settle(Bounds bounds, Size content_size, std::vector<Bounds> child_bounds = {}) const;
    /// Moves by `delta` as far as the last layout allows, and returns whether anything moved.
    bool scroll_by(Point delta) const;

    /// Whether the two share one position.
    bool operator==(const ScrollHandle&) const = default;

private:
    struct Request {
        std::size_t index;
        ScrollStrategy strategy;
    };

    struct State {
        Point offset;
        Size max_offset;
        Bounds bounds;
        std::vector<Bounds> child_bounds;
        std::optional<Request> request;
    };

    Point clamped(Point offset) const;

    std::shared_ptr<State> state_;
};

}  // namespace quorbin
