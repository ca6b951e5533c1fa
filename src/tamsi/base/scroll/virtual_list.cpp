/*
 * Lays out, builds and paints the items of a list that are in view, from sizes that are known
 * beforehand. A layout turns the sizes into edges, kept in the element's state, and measures at
 * most one sample item. `content_size` then notes the viewport and carries out a waiting scroll
 * request, and `prepaint_content` looks up the visible range in the edges and builds those items,
 * which `paint_content` draws. The scroll handle's shared state holds the offset, the request and
 * the viewport size, which the next measuring of a sample uses as its width.
 */
#include "tamsi/base/scroll/virtual_list.h"

#include "platform/window/context.h"
#include "tamsi/base/scroll/scroll_owner.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace quorbin::tamsi::base {
namespace {

/// To the nearest device pixel; halves go towards zero.
float snap_length(float length, float scale_factor) {
    // Rounding up after taking off a half sends halves down: at a scale of 2, a length of 1.25 is
    // 2.5 pixels, becomes 2 and returns as 1. Working on the absolute value and restoring the sign
    // treats negative lengths alike.
    return std::copysign(std::ceil(std::abs(length * scale_factor) - 0.5F), length) / scale_factor;
}

bool can_follow(const ScrollHandle& handle, Axis axis, Point delta) {
    // An event counts for one axis only, and equal amounts count as vertical.
    const Axis dominant = std::abs(delta.x) > std::abs(delta.y) ? Axis::Horizontal : Axis::Vertical;
    const float range = handle.max_offset()[axis];
    const float offset = handle.offset()[axis];
    // Offsets run from 0 to `-range`, so a negative delta is spent at `-range` and a positive one
    // at 0. There the list makes no claim.
    const bool at_edge = (delta[axis] < 0 && offset <= -range) || (delta[axis] > 0 && offset >= 0);
    return dominant == axis && range > 0 && !at_edge;
}

/// Keeps the events that the list can follow from the scrollers around it. Its box does the scrolling.
void paint_scroll_claim(const ScrollHandle& handle, Axis axis, const Hitbox& hitbox, Context& context) {
    context.on_mouse_event<ScrollWheelEvent>(
        [=](const ScrollWheelEvent& event, DispatchPhase phase, Context& context) {
            observe_scroll(event, phase, context);
            if (!hitbox.should_handle_scroll(context))
                return;
            // The claim is made outside the bubble phase, and only if the list can still move. The
            // bubble phase then stops the event if `take_scroll` grants it.
            if (phase == DispatchPhase::Bubble) {
                if (take_scroll(hitbox, event))
                    context.stop_propagation();
            } else if (can_follow(handle, axis, event.delta.amount)) {
                claim_scroll(hitbox, ClaimStrength::Plain, event, context);
            }
        });
}

}  // namespace

void ItemSizeLayout::update(const ItemSizes& sizes, Axis axis, float gap, float scale_factor) {
    gap = snap_length(gap, scale_factor);
    // The new pointer is kept even if the sizes turn out equal, so that the same pointer next time
    // spares comparing them one by one. The first call finds no earlier pointer and so computes
    // the edges.
    const ItemSizes before = std::exchange(sizes_, sizes);
    if (before && axis == axis_ && gap == gap_ && scale_factor == scale_factor_ &&
        (before == sizes || *before == *sizes))
        return;
    axis_ = axis;
    gap_ = gap;
    scale_factor_ = scale_factor;

    // One more edge than there are items: edge `i` begins item `i`, and the last is the total
    // length. `count()` relies on the leading 0 being there even for an empty list.
    edges_.assign(1, 0);
    double end = 0;  // Summed in floats, a long list would drift.
    for (const Size& size : *sizes) {
        // Before the last item is added there are as many edges as items, so it alone gets no gap.
        // Sizes of 10, 10 and 10 with a gap of 2 give the edges 0, 12, 24 and 34.
        const bool is_last = edges_.size() == sizes->size();
        end += snap_length(size[axis], scale_factor) + (is_last ? 0 : gap);
        edges_.push_back(static_cast<float>(end));
    }
}

// An item that ends exactly at `start` is left out. With edges 0, 10, 20, 30 and 40, the span from
// 10 to 20 gives items 1 to 3: the one inside, the one that begins at 20, and one more. A `start`
// at or past the end of the list gives an empty range.
Range ItemSizeLayout::visible_range(float start, float end) const {
    const auto ends = std::span(edges_).subspan(1);
    const auto item_at = [&](float position) {
        return static_cast<std::size_t>(std::ranges::upper_bound(ends, position) - ends.begin());
    };
    const std::size_t first = item_at(start);
    return {first, std::max(first, std::min(item_at(end) + 2, count()))};
}

VirtualList::VirtualList(ElementId id, ItemSizes item_sizes, ItemBuilder build_items)
    : item_sizes_(item_sizes ? std::move(item_sizes) : std::make_shared<std::vector<Size>>()),
      build_items_(std::move(build_items)) {
    interactivity().id = id;
    set_handle(handle_);
    style().overflow_scroll();
}

void VirtualList::set_handle(const VirtualListScrollHandle& handle) {
    handle_ = handle;
    interactivity().track_scroll(handle.base_handle());
}

Size VirtualList::measure_sample(Context& context) {
    if (sample_size_)
        return *sample_size_;
    if (!sample_item_index_ || item_sizes_->empty())
        return {};
    // An index past the end measures the last item instead.
    const std::size_t index = std::min(*sample_item_index_, item_sizes_->size() - 1);
    Elements sample = build_items_({index, index + 1}, context);
    AvailableSize room = AvailableSize::min_content();
    // A vertical list measures its sample at the width of the last viewport, so that text wraps as
    // it will when shown. Until a width is known, the smallest content width has to do.
    if (const float width = handle_.state_->last_viewport_size.width; axis_ == Axis::Vertical && width > 0)
        room.width = width;
    return sample.empty() ? Size{} : sample.back().layout_as_root(room, context);
}

LayoutId VirtualList::request_content_layout(Context& context) {
    const float rem_size = context.rem_size();
    const float font_size = context.text_style().font_size.to_pixels(rem_size);
    // `slots_` points into the element's state, so the edges outlast this list object. It must be
    // set here before `content_size` and `prepaint_content` read it.
    slots_ = &context.element_state<ItemSizeLayout>();
    slots_->update(item_sizes_, axis_,
                   style().layout.gap[axis_].value_or(0_px).to_pixels(rem_size, font_size),
                   context.scale_factor());
    items_size_ = measure_sample(context);
    items_size_[axis_] = slots_->length();

    if (sizing_ == VirtualListSizing::Style)
        return context.request_layout(style().layout);
    return context.request_measured_layout(
        style().layout, [content = items_size_](const MeasureRequest& request) {
            return Size{request.available.width.definite().value_or(content.width),
                        request.available.height.definite().value_or(content.height)};
        });
}

Size VirtualList::content_size(Bounds bounds, Context& context) {
    const Size viewport = content_bounds(bounds, context).size;
    // The old size is needed below, to tell a sample that took the last viewport's width from one
    // that is wider by itself.
    const Size last_viewport = std::exchange(handle_.state_->last_viewport_size, viewport);
    scroll_to_wanted_item(viewport[axis_]);

    Size content = items_size_;
    // A sample that merely filled the old width must not make a list that has become narrower scroll
    // sideways.
    if (axis_ == Axis::Vertical && content.width == last_viewport.width)
        content.width = viewport.width;
    // What lies between the bounds and the content box is added back, since the scrolled size
    // includes it.
    return content + (bounds.size - viewport);
}

void VirtualList::scroll_to_wanted_item(float viewport) const {
    // Taken out before it is checked, so a request for an item that does not exist is dropped and
    // not tried again.
    const auto request = std::exchange(handle_.state_->pending_scroll, std::nullopt);
    if (!request || request->index >= slots_->count())
        return;
    Point offset = handle_.base_handle().offset();
    offset[axis_] = offset_showing(slots_->origin(request->index), slots_->item_size(request->index),
                                   viewport, offset[axis_], request->strategy);
    handle_.base_handle().set_offset(offset);
}

void VirtualList::prepaint_content(Bounds bounds, Point scroll_offset, Context& context) {
    const Bounds viewport = content_bounds(bounds, context);
    const Point start = viewport.origin + scroll_offset;
    // Window positions become positions in the list by taking off `start`. With bounds and
    // viewport at 50 and an offset of -100, `start` is -50 and the lookup begins at 100.
    const Range range =
        slots_->visible_range(bounds.start(axis_) - start[axis_], viewport.end(axis_) - start[axis_]);
    if (range.empty())
        return;

    items_ = build_items_(range, context);
    // A builder may return too many elements. Cutting them to the range keeps `index` below within
    // the edges.
    items_.resize(std::min(items_.size(), range.size()));
    context.with_content_mask(bounds, [&] {
        for (std::size_t index = range.start; Element & item : items_) {
            Bounds slot{start, viewport.size};
            slot.origin[axis_] += slots_->origin(index);
            // The index moves on only here, after the origin has been read with it. The slot
            // includes the gap after the item.
            slot.size[axis_] = slots_->slot_size(index++);
            item.prepaint_as_root(slot.origin, AvailableSize::definite(slot.size), context);
        }
    });
}

void VirtualList::paint(Bounds bounds, Context& context) {
    if (const Hitbox* area = hitbox())
        paint_scroll_claim(handle_.base_handle(), axis_, *area, context);
    InteractiveNode::paint(bounds, context);
}

void VirtualList::paint_content(Bounds bounds, Context& context) {
    context.with_content_mask(bounds, [&] {
        for (Element& item : items_)
            item.paint(context);
    });
}

}  // namespace quorbin::tamsi::base
