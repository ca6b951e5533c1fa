/*
 * Places floating content next to a point or a rectangle and keeps it within the free part of the
 * window. Layout only measures the children, with their width limited to the free area. Prepaint
 * then resolves the final position from the measured size, reports it and shifts the children
 * there, so paint has nothing left to place.
 */
#include "tamsi/base/overlay/positioner.h"

#include "platform/layout/style.h"
#include "platform/window/context.h"

#include <algorithm>
#include <cmath>

namespace quorbin::tamsi::base {
namespace {

using enum PositionerSide;

Axis axis_of(PositionerSide side) {
    return side == Left || side == Right ? Axis::Horizontal : Axis::Vertical;
}

// Keeps the wanted side if the content fits there, even if the other has more room. With an area
// from 8 to 300, an anchor from 100 to 120 and a height of 150, Top has 92 and Bottom 180, so Top
// becomes Bottom.
PositionerSide choose_side(const RectangleAnchor& anchor, Size size, Bounds area) {
    const PositionerSide wanted = anchor.side.value_or(Top);
    const Axis axis = axis_of(wanted);
    const auto [before, after] = axis == Axis::Vertical ? std::pair(Top, Bottom) : std::pair(Left, Right);
    // An anchor that sticks out of the area leaves no room on that side, not a negative amount.
    const float room_before = std::max(0.0f, anchor.bounds.start(axis) - area.start(axis));
    const float room_after = std::max(0.0f, area.end(axis) - anchor.bounds.end(axis));

    if (size[axis] <= (wanted == before ? room_before : room_after))
        return wanted;
    // On a tie a vertical popup goes below, while a horizontal one stays where it was wanted.
    if (room_before == room_after)
        return axis == Axis::Vertical ? Bottom : wanted;
    return room_before > room_after ? before : after;
}

Point origin_beside(const RectangleAnchor& anchor, PositionerSide side, Size size, float gap) {
    const Axis along = axis_of(side);
    const Axis across = along == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;
    // Start is 0, Center 0.5 and End 1, the comparison turning into a number. An anchor 100 wide
    // and content 40 wide give End an offset of 60, or 0 when mirrored from right to left.
    float share = anchor.align == PositionerAlign::Center ? 0.5f : anchor.align == PositionerAlign::End;
    if (across == Axis::Horizontal && is_right_to_left())
        share = 1 - share;

    Point origin;
    origin[along] = side == Top || side == Left ? anchor.bounds.start(along) - size[along] - gap
                                                : anchor.bounds.end(along) + gap;
    origin[across] = anchor.bounds.start(across) + (anchor.bounds.size[across] - size[across]) * share;
    return origin;
}

}  // namespace

// Applies the start edge last, so it wins for content that is too large. In an area from 0 to 100,
// a size of 30 at 90 moves to 70, while a size of 120 starts at 0 and runs over the end.
Bounds clamp(Bounds bounds, Bounds area) {
    for (Axis axis : {Axis::Horizontal, Axis::Vertical})
        bounds.origin[axis] =
            std::max(area.start(axis), std::min(bounds.origin[axis], area.end(axis) - bounds.size[axis]));
    return bounds;
}

ResolvedPosition resolve_position(const PositionerAnchor& anchor, Size size, float gap, Bounds area) {
    // A point carries no side, and the gap is not applied to it; Popup has already built its own
    // into the point.
    if (const auto* point = std::get_if<PointAnchor>(&anchor))
        return {
            clamp(Bounds::from_anchor(point->corner, point->live ? *point->live : point->point, size), area)};
    RectangleAnchor rectangle = std::get<RectangleAnchor>(anchor);
    // Live bounds replace those in the local copy; the stored anchor stays as it is.
    if (rectangle.live)
        rectangle.bounds = *rectangle.live;
    const PositionerSide side = choose_side(rectangle, size, area);
    return {clamp({origin_beside(rectangle, side, size, gap), size}, area), side};
}

Bounds Positioner::free_area(const Context& context) const {
    const Edges insets = context.client_insets() + Edges::all(margin_);
    const Size window = context.viewport_size();
    const Bounds limit = boundary_.value_or(Bounds{{}, window});
    const float left = std::max(insets.left, limit.left());
    const float top = std::max(insets.top, limit.top());
    // The far edges are never less than the near ones, so a boundary outside the window gives an
    // empty area and not a negative size. A window 800 wide with insets of 8 and no boundary gives
    // 8 to 792.
    return Bounds::from_edges(left, top, std::max(left, std::min(window.width - insets.right, limit.right())),
                              std::max(top, std::min(window.height - insets.bottom, limit.bottom())));
}

LayoutId Positioner::request_layout(Context& context) {
    // The margin frees the content from the width of the parent, which may be a small button.
    const float room = free_area(context).width();
    const Style style = Style().absolute().flex().mr(-room).max_w(room);
    return request_layout_around(child_list(), style.layout, context);
}

void Positioner::prepaint(Bounds bounds, Context& context) {
    // Without children there is nothing to measure, front() would be invalid, and no position is
    // reported.
    if (child_list().empty())
        return;
    // Starts from the first child, since an empty rectangle at the origin would stretch the union.
    Bounds content = context.layout_bounds(child_list().front().layout_id());
    for (const Element& child : child_list())
        content = content.united(context.layout_bounds(child.layout_id()));

    const ResolvedPosition position = resolve_position(anchor_, content.size, gap_, free_area(context));
    on_position_(position, context);
    if (occlude_)
        context.insert_hitbox(position.bounds, HitboxBehavior::BlockMouse);

    // The children are already laid out within bounds, so only the difference is applied. It is
    // rounded, 43.6 to 44, while the reported position and the hitbox keep the exact value.
    const Point offset = position.bounds.origin - bounds.origin;
    context.with_element_offset({std::round(offset.x), std::round(offset.y)}, [&] {
        for (Element& child : child_list())
            child.prepaint(context);
    });
}

void Positioner::paint(Bounds, Context& context) {
    for (Element& child : child_list())
        child.paint(context);
}

}  // namespace quorbin::tamsi::base
