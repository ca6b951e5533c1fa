#include "platform/element/autoscroll.h"

#include "platform/element/scroll_handle.h"
#include "platform/window/context.h"

namespace quorbin {

void follow_autoscroll(Bounds viewport, Context& context, FunctionRef<void()> prepaint,
                       FunctionRef<Point(Point delta)> scroll_by) {
    auto request = context.take_autoscroll();  // One that is pending comes from a neighbour, not from inside.
    prepaint();
    if (const auto wanted = context.take_autoscroll()) {
        Point delta;
        for (const Axis axis : {Axis::Horizontal, Axis::Vertical})
            delta[axis] = offset_showing(wanted->start(axis) - viewport.start(axis), wanted->size[axis],
                                         viewport.size[axis], 0, ScrollStrategy::Nearest);
        const Point moved = delta == Point{} ? delta : scroll_by(delta);
        if (moved != Point{})
            context.request_animation_frame();
        request = *wanted + moved;
    }
    if (request)
        context.request_autoscroll(*request);
}

}  // namespace quorbin
