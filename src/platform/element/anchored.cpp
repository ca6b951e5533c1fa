/*
 * Places floating content at a point and keeps it within the window. Layout measures the content
 * apart from the element's own empty box, prepaint then uses that size to choose the place and
 * shifts the children there, and paint draws them with no further offset. Layout must therefore
 * run before prepaint, which reads the id that it stored.
 */
#include "platform/element/anchored.h"

#include "platform/window/context.h"

namespace quorbin {

Bounds AnchorPlacement::fit(Point position, Size size, Bounds window) const {
    Bounds bounds = Bounds::from_anchor(anchor, position + offset, size);
    const Edges margin = snap_margin.value_or(Edges{});
    for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        const auto is_inside = [&](Bounds tried) {
            return tried.start(axis) >= window.start(axis) && tried.end(axis) <= window.end(axis);
        };
        // Each axis flips by itself, and only if the mirrored place fits. In a window 100 wide, an
        // element 30 wide hung by its top left at 90 would end at 120, so it takes 60 to 90
        // instead.
        if (!snap_margin && !is_inside(bounds)) {
            const Bounds mirrored = Bounds::from_anchor(flipped(anchor, axis), position - offset, size);
            if (is_inside(mirrored))
                bounds.origin[axis] = mirrored.origin[axis];
        }
        if (bounds.end(axis) > window.end(axis))
            bounds.origin[axis] = window.end(axis) - margin.end(axis) - size[axis];
        // Comes after the check of the far edge, so that the start wins when the element is larger
        // than the window.
        if (bounds.start(axis) < window.start(axis))
            bounds.origin[axis] = window.start(axis) + margin.start(axis);
    }
    return bounds;
}

LayoutId Anchored::request_layout(Context& context) {
    // The content hangs from a point, so that it neither takes its width from the parent nor makes that
    // scroll. The margin gives it the window's width to spread out in.
    const Style content = Style().absolute().flex_row().mr(-context.viewport_size().width);
    content_ = request_layout_around(child_list(), content.layout, context);
    return context.request_layout(Style().absolute().size(0_px).layout, {&content_, 1});
}

void Anchored::prepaint(Bounds bounds, Context& context) {
    const Bounds content = context.layout_bounds(content_);
    const Bounds placed =
        placement_.fit(position_.value_or(bounds.origin), content.size, {{}, context.viewport_size()});
    context.with_element_offset(snap_to_device(placed.origin - content.origin, context.scale_factor()), [&] {
        for (Element& child : child_list())
            child.prepaint(context);
    });
}

void Anchored::paint(Bounds, Context& context) {
    for (Element& child : child_list())
        child.paint(context);
}

}  // namespace quorbin
