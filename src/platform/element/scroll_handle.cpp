/*
 * Holds the scroll offset of a box and works out which offset brings a child into view. Offsets
 * are 0 at the start and negative further on. `scroll_to_item` only stores a request, which
 * `settle` carries out once it has the new bounds, while `scroll_by` moves at once within the
 * limits last settled.
 */
#include "platform/element/scroll_handle.h"

#include <utility>

namespace quorbin {

// For an item at 300 of length 50 in a viewport of 200, `at_top` is -300 and `at_bottom` is -150.
// From offset 0, `Nearest` gives -150; from -200, where the item is already in view, it stays at
// -200.
float offset_showing(float start, float length, float viewport, float offset, ScrollStrategy strategy) {
    const float at_top = -start;
    const float at_bottom = viewport - start - length;
    switch (strategy) {
    case ScrollStrategy::Top: return at_top;
    case ScrollStrategy::Center: return (at_top + at_bottom) / 2;
    case ScrollStrategy::Bottom: return at_bottom;
    case ScrollStrategy::Nearest: break;
    }
    // Of something larger than the viewport, the start is shown.
    return std::max(at_top, std::min(offset, at_bottom));
}

ScrollHandle::ScrollHandle() : state_(std::make_shared<State>()) {}

std::optional<Bounds> ScrollHandle::bounds_for_item(std::size_t index) const {
    return index < children_count() ? std::optional(state_->child_bounds[index]) : std::nullopt;
}

void ScrollHandle::scroll_to_item(std::size_t index, ScrollStrategy strategy) const {
    state_->request = Request{index, strategy};
}

Point ScrollHandle::settle(Bounds bounds, Size content_size, std::vector<Bounds> child_bounds) const {
    State& state = *state_;
    state.bounds = bounds;
    state.max_offset = (content_size - bounds.size).max({});
    state.child_bounds = std::move(child_bounds);

    // The request is used up even if its index has no child, so it cannot take effect in a later
    // layout.
    const auto request = std::exchange(state.request, std::nullopt);
    if (const auto item = request ? bounds_for_item(request->index) : std::nullopt) {
        const Point start = item->origin - bounds.origin;
        // The strategy applies to the vertical axis only; sideways the box moves as little as it
        // can.
        state.offset = {
            offset_showing(start.x, item->width(), bounds.width(), state.offset.x, ScrollStrategy::Nearest),
            offset_showing(start.y, item->height(), bounds.height(), state.offset.y, request->strategy)};
    }
    return state.offset = clamped(state.offset);
}

bool ScrollHandle::scroll_by(Point delta) const {
    // Comparing with the clamped offset means that merely correcting an offset out of range does
    // not count as having scrolled.
    const Point before = clamped(offset());
    set_offset(clamped(before + delta));
    return offset() != before;
}

Point ScrollHandle::clamped(Point offset) const {
    return {std::min(0.0F, std::max(-max_offset().width, offset.x)),
            std::min(0.0F, std::max(-max_offset().height, offset.y))};
}

}  // namespace quorbin
