/*
 * Passes requests to bring an area into view from scrolling content outward, and repeats a
 * prepaint within one frame. A request travels through the context: content leaves it there,
 * follow_autoscroll takes it, moves the content and leaves it again for whatever scrolls further
 * out. The repeat cuts the window's lists back to their lengths before the first run.
 */
#include "platform/element/autoscroll.h"

#include "platform/element/cached_scope.h"
#include "platform/element/scroll_handle.h"
#include "platform/window/context.h"
#include "platform/window/window.h"

namespace quorbin {

void follow_autoscroll(Bounds viewport, Context& context, FunctionRef<void()> prepaint,
                       FunctionRef<Point(Point delta)> scroll_by) {
    auto request = context.take_autoscroll();  // One that is pending comes from a neighbour, not from inside.
    prepaint();
    if (const auto wanted = context.take_autoscroll()) {
        // Measured from the viewport's start: an area at 130 in a viewport that starts at 100 is
        // passed as 30. A zero delta skips scroll_by.
        Point delta;
        for (const Axis axis : {Axis::Horizontal, Axis::Vertical})
            delta[axis] = offset_showing(wanted->start(axis) - viewport.start(axis), wanted->size[axis],
                                         viewport.size[axis], 0, ScrollStrategy::Nearest);
        const Point moved = delta == Point{} ? delta : scroll_by(delta);
        if (moved != Point{})
            context.request_animation_frame();
        // The area goes outward as it will lie after the move, replacing any request taken before
        // the prepaint.
        request = *wanted + moved;
    }
    if (request)
        context.request_autoscroll(*request);
}

bool prepaint_again_if(Context& context, FunctionRef<bool()> prepaint, int runs) {
    Window& window = Window::of(context);
    const Frame::Mark start = window.next.mark();
    const auto deferred = static_cast<std::ptrdiff_t>(window.deferred.size());
    const auto afresh = static_cast<std::ptrdiff_t>(window.next.drawn_afresh.size());
    const std::size_t kept = kept_drawings_drawn();
    const std::size_t made = window.keeping_deferred ? window.keeping_deferred->size() : 0;
    bool elsewhere = prepaint();
    // The first run is already done, so with runs at 2 a prepaint that keeps returning true runs
    // twice, and what the second added stays.
    for (int run = 1; elsewhere && run < runs; ++run) {
        // The kept drawings of the run before would otherwise stay listed in the one around them, with marks
        // that no longer lie in this frame.
        forget_kept_drawings_after(kept);
        window.next.roll_back(start);
        window.deferred.erase(window.deferred.begin() + deferred, window.deferred.end());
        if (window.keeping_deferred)
            window.keeping_deferred->resize(made);
        window.next.drawn_afresh.erase(window.next.drawn_afresh.begin() + afresh,
                                       window.next.drawn_afresh.end());
        elsewhere = prepaint();
    }
    return elsewhere;
}

}  // namespace quorbin
