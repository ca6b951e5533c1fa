/*
 * Floats content beside a trigger. During prepaint the trigger's bounds are turned into an anchor
 * point in a shared state, and the deferred Positioner reads that point later in the same frame.
 */
#include "tamsi/base/overlay/popup.h"

#include "platform/element/deferred.h"
#include "platform/window/context.h"
#include "tamsi/base/overlay/priorities.h"

namespace quorbin::tamsi::base {
namespace {

constexpr float window_margin = 8;

struct PopupAnchorState {
    Bounds trigger;
    Point point;
};

}  // namespace

// The corner is the content's, so the content lies on the opposite side of the trigger. With a
// trigger from y 100 to 140 and a gap of 4, TopLeft gives the trigger's left edge at y 144, and
// BottomRight its right edge at y 96.
Point anchor_position(Anchor corner, Bounds trigger, float gap) {
    if (corner == Anchor::LeftCenter)
        return {trigger.right() + gap, trigger.center().y};
    if (corner == Anchor::RightCenter)
        return {trigger.left() - gap, trigger.center().y};
    const bool below = corner == Anchor::TopLeft || corner == Anchor::TopCenter || corner == Anchor::TopRight;
    return {trigger.corner(corner).x, below ? trigger.bottom() + gap : trigger.top() - gap};
}

Popup::Popup(ElementId id, Element trigger) : WithDiv(id) {
    base_.child(std::move(trigger));
}

Element Popup::render(Context&) {
    if (!content_)
        return std::move(base_);

    // Deferred elements are placed after all others, so the content finds the trigger where it is in this
    // frame.
    const Anchor corner = is_right_to_left() ? flipped(anchor_, Axis::Horizontal) : anchor_;
    // Shared by the prepaint listener, the report and the positioner, so it lives as long as any
    // of them needs it.
    auto state = std::make_shared<PopupAnchorState>();
    base_.on_prepaint([state, corner, gap = gap_](Bounds trigger) {
        *state = {trigger, anchor_position(corner, trigger, gap)};
    });

    auto report = [state, on_position = on_position_](const ResolvedPosition& position, Context& context) {
        on_position(position, state->trigger, context);
    };
    // The corner must be the one the point was computed for, or the content would cover the
    // trigger.
    Positioner positioner(PointAnchor{.corner = corner, .live = {state, &state->point}});
    positioner.margin(window_margin)
        .occlude()
        .boundary(boundary_)
        .on_position(report)
        .child(std::move(content_));
    return std::move(base_).child(deferred(std::move(positioner), popup_priority));
}

}  // namespace quorbin::tamsi::base
