/*
 * Lays a wheel-catching layer over scrolling content, and paints over the corners that a rounded
 * frame leaves outside its curve. The layer listens in the capture phase and passes each event
 * under the pointer to one of two scrolling rules, which move the shared scroll handle and tell
 * whether the event is used up. If it is, the layer asks for a redraw and stops the event;
 * otherwise the event travels on. The last function stacks content, layer and corner cover into a
 * ready horizontal area.
 */
#include "tamsi/base/scroll/scrollable_mask.h"

#include "platform/element/canvas.h"
#include "platform/element/ongoing_scroll.h"
#include "platform/paint/scene.h"
#include "platform/window/context.h"
#include "tamsi/base/theme.h"

#include <cmath>

namespace quorbin::tamsi::base {
namespace {

Style covering_parent() {
    return Style().absolute().top(0_px).left(0_px).size_full();
}

// These two return whether the event is used up.

bool scroll_wheel_sideways(const ScrollHandle& handle, const ScrollWheelEvent& event, float line_height) {
    const Point delta = event.delta.pixel_delta(line_height);
    // Turns a plain wheel's vertical notch into horizontal movement: a delta of (0, -30) scrolls
    // by (-30, 0). Precise deltas and those with a horizontal part are passed on, and the handle
    // is not touched for them.
    return !event.delta.precise() && delta.x == 0 && std::isfinite(delta.y) && handle.scroll_by({delta.y, 0});
}

bool scroll_along(Axis axis, const ScrollHandle& handle, OngoingScroll& gesture,
                  const ScrollWheelEvent& event, float line_height) {
    Point delta = event.delta.pixel_delta(line_height);
    // Content that fits has nothing to scroll sideways, so an event with any vertical part goes on
    // to the scrollers around it, before it can affect the axis lock.
    if (axis == Axis::Horizontal && handle.max_offset().width <= 0 && delta.y != 0)
        return false;
    if (event.delta.precise())
        gesture.lock_axis(delta, event.phase);

    // A tie counts as vertical: (5, 5) scrolls a vertical mask and is passed on by a horizontal
    // one.
    const bool is_sideways = std::abs(delta.x) > std::abs(delta.y);
    if (axis == Axis::Vertical)
        return !is_sideways && handle.scroll_by({0, delta.y});
    // A sideways swipe stays here even at either end.
    if (is_sideways)
        handle.scroll_by({delta.x, 0});
    return is_sideways;
}

/// Fills what lies between `corner` and its rounding. `inwards` has 1 or -1 on each axis.
void cover_corner(Scene& scene, Point corner, Point inwards, float radius, Hsla color) {
    // Written as a negation so that a radius that is not a number is refused as well.
    if (!(radius > 0))
        return;
    // Mirroring on one axis reverses the turn. At corner (0, 0) with {1, 1} and radius 8 the path
    // runs to (8, 0) and curves around (8, 8) to (0, 8). The other sweep would curve around the
    // corner itself and fill a quarter disc.
    const ArcSweep sweep = inwards.x * inwards.y < 0 ? ArcSweep::Clockwise : ArcSweep::CounterClockwise;
    const auto path =
        PathBuilder::fill()
            .move_to(corner)
            .line_to(corner + Point{inwards.x * radius, 0})
            .arc_to({radius, radius}, ArcSize::Small, sweep, corner + Point{0, inwards.y * radius})
            .close()
            .build();
    if (path)
        scene.paint_path(*path, color);
}

}  // namespace

LayoutId ScrollableMask::request_layout(Context& context) {
    return context.request_layout(covering_parent().layout);
}

void ScrollableMask::prepaint(Bounds bounds, Context& context) {
    hitbox_ = context.insert_hitbox(bounds);
}

void ScrollableMask::paint(Bounds bounds, Context& context) {
    if (fill_)
        context.scene().paint_quad({bounds, *fill_});
    context.on_mouse_event<ScrollWheelEvent>(
        [mask = *this, gesture = &context.element_state<OngoingScroll>(), line_height = context.line_height(),
         redraw = context.redraw_token()](const ScrollWheelEvent& event, DispatchPhase phase,
                                          Context& context) {
            if (phase != DispatchPhase::Capture || !mask.hitbox_.should_handle_scroll(context))
                return;
            if (mask.wheel_to_horizontal_
                    ? scroll_wheel_sideways(mask.handle_, event, line_height)
                    : scroll_along(mask.axis_, mask.handle_, *gesture, event, line_height)) {
                redraw.notify();
                context.stop_propagation();
            }
        });
}

Element RoundedFrameCover::render(Context&) {
    // The cover is copied into the callback, and the radii and the fallback colour are resolved
    // when it paints, with the rem size and theme of that moment.
    return canvas([cover = *this](Bounds bounds, Context& context) {
               const Corners radii = cover.corner_radii.to_pixels(context.rem_size());
               const Hsla ink = cover.color.value_or(Theme::global().tokens.colors.background);
               const Bounds frame = bounds.dilate(cover.outset);
               cover_corner(context.scene(), frame.origin, {1, 1}, radii.top_left, ink);
               cover_corner(context.scene(), frame.top_right(), {-1, 1}, radii.top_right, ink);
               cover_corner(context.scene(), frame.bottom_right(), {-1, -1}, radii.bottom_right, ink);
               cover_corner(context.scene(), frame.bottom_left(), {1, -1}, radii.bottom_left, ink);
           })
        .refine_style(covering_parent());
}

Element horizontal_scroll_area(ElementId id, const ScrollHandle& handle, const StyleFields& frame,
                               Element content) {
    // The mask and the cover are positioned absolutely, so this outer box is `relative` to give
    // them its bounds.
    return div()
        .w_full()
        .relative()
        .child(div().id(id).w_full().refine_style(frame).overflow_hidden().track_scroll(handle).child(
            std::move(content)))
        .child(ScrollableMask(Axis::Horizontal, handle).id(id))
        .child(RoundedFrameCover{.corner_radii = frame.box.corner_radii});
}

}  // namespace quorbin::tamsi::base
