/*
 * Lets a scrolling child stretch past its ends and arbitrates wheel events with the scrollers
 * around and inside it. Each frame, `prepaint` settles news of the last gesture, advances the
 * spring and shifts the child by the band's offset. `paint` puts one capture listener before the
 * child's listeners, to claim an event, and one after them, to take it if the claim still stands.
 * Both share the state kept for the element, so the band and the wheel hold outlast a single
 * frame's listeners.
 */
#include "tamsi/base/scroll/scroll_bounce.h"

#include "platform/element/ongoing_scroll.h"
#include "platform/window/app.h"
#include "tamsi/base/scroll/scroll_owner.h"

#include <algorithm>

namespace quorbin::tamsi::base {

using enum TouchPhase;

struct ScrollBounce::State {
    bool keeps_gesture(const ScrollWheelEvent& event) const {
        return base::keeps_gesture(wheel_hold, overscroll, event);
    }

    Overscroll overscroll;
    OngoingScroll axis_lock;
    WheelHold wheel_hold;
};

/// The wheel listeners of one frame.
struct ScrollBounce::Wheel {
    void claim(const ScrollWheelEvent& event, Context& context) const {
        // Runs before the hitbox test, so that a band whose gesture ended or was taken over
        // elsewhere is let go even when the pointer has left it.
        if (catch_up(state.wheel_hold, state.overscroll, event.phase, extent()))
            redraw.notify();
        if (!hitbox.should_handle_scroll(context))
            return;
        if (takes_wheel(event, !claimed_around(hitbox, context)))
            claim_scroll(hitbox, state.keeps_gesture(event) ? ClaimStrength::Held : ClaimStrength::Plain,
                         event, context);
    }

    void take(const ScrollWheelEvent& event, Context& context) const {
        const auto taken = take_scroll(hitbox, event);
        if (!taken)
            return;
        state.wheel_hold.take_boundary();  // The event itself says the same.

        Point delta = event.delta.pixel_delta(line_height);
        // The gesture's own start carried no movement, so the axis lock gets a start together with
        // the first real delta.
        if (taken->begins_drag)
            state.axis_lock.lock_axis(delta, Started);
        state.axis_lock.lock_axis(delta, event.phase);
        // A sideways event is neither handled nor stopped here, but it keeps the gesture from
        // counting as over. An end goes on below even if it is sideways, since it has to release
        // the drag.
        if ((event.phase == Started || event.phase == Moved) && is_sideways(delta))
            return state.overscroll.touch_phase(event.phase, now());

        const Point before = handle->offset();
        const bool elastic = is_elastic(event);
        const bool band_changed = elastic ? pull(event.phase, delta.y, *taken) : scroll_plainly(delta.y);
        state.wheel_hold.hold(elastic, delta.y != 0 || state.overscroll.is_dragging(), now(), context,
                              redraw);
        context.stop_propagation();

        const bool scrolled = handle->offset() != before;
        if (band_changed || scrolled)
            redraw.notify();
        if (scrolled)
            on_scroll(context);
    }

    /// Whether the element has a use for `event`: to scroll, to go on with its gesture, or to stretch past an
    /// edge, which only the outermost element that wants to is `eligible` for.
    bool takes_wheel(const ScrollWheelEvent& event, bool eligible) const {
        const float range = max_scroll_extent();
        if (range <= 0)
            return false;
        // Tested before direction and room: a stretched band or a kept gesture needs its events
        // whatever they say, or it would miss its end.
        if (state.overscroll.offset() != 0 || state.keeps_gesture(event))
            return true;
        const Point delta = event.delta.amount;
        if (is_sideways(delta))
            return false;
        const float offset = handle->offset().y;
        // Offsets run from -range at the end to 0 at the start. With a range of 500 and an offset
        // of -500, a delta of 10 has room, while -10 has none and is left to the elastic case.
        if (delta.y == 0 || (delta.y < 0 ? offset > -range : offset < 0))
            return true;
        return eligible && is_elastic(event);
    }

    bool pull(TouchPhase phase, float delta, TakenScroll taken) const {
        Overscroll& overscroll = state.overscroll;
        // Nothing is stretched and nothing moves yet, so the drag waits for the first moving
        // event, which arrives with `begins_drag`.
        if (phase == Started && delta == 0 && overscroll.offset() == 0) {
            overscroll.reset();
            return false;
        }
        // The start is fed with a delta of 0, so that the event's own delta is counted once, by
        // the call that follows.
        if (taken.begins_drag)
            overscroll.packet(Started, now(), 0, extent());
        return overscroll.packet(phase, now(), delta, extent(), [this](float by) { return scroll_by(by); });
    }

    bool scroll_plainly(float delta) const {
        const bool was_stretched = state.overscroll.offset() != 0;
        state.overscroll.reset();
        scroll_by(delta);
        return was_stretched;
    }

    /// Returns how far the content went.
    float scroll_by(float delta) const {
        const Point before = handle->offset();
        const float wanted = before.y + delta;
        // With a range of 500, going from -495 by -20 stops at -500 and returns -5, which leaves
        // -15 for the band. The bounds are in order because `takes_wheel` refuses a range that is
        // not positive.
        const float reached = std::clamp(wanted, -max_scroll_extent(), 0.0F);
        handle->set_offset({before.x, reached});
        // Far into a long text the subtraction loses enough digits to look like an edge.
        return reached == wanted ? delta : reached - before.y;
    }

    bool is_elastic(const ScrollWheelEvent& event) const { return stretches && event.delta.precise(); }
    /// How far down the content can be scrolled.
    float max_scroll_extent() const { return handle->scroll_range(Axis::Vertical); }
    float extent() const { return hitbox.bounds.height(); }

    State& state;
    AnyScrollHandle handle;
    Hitbox hitbox;
    AnyWeakEntity redraw;
    Handler<> on_scroll;
    float line_height;
    bool stretches;
};

bool ScrollBounce::stretches() const {
    return bounce_ && !app().reduce_motion();
}

void ScrollBounce::prepaint(Bounds bounds, Context& context) {
    state_ = &context.element_state<State>();
    // This also drops the wheel hold: its signal dies with it, and the application's record of the
    // holder then points to nothing.
    if (!stretches())
        *state_ = {};
    Overscroll& overscroll = state_->overscroll;
    overscroll.settings() = settings_;

    // Comes before the step, so that a drag that has ended starts springing back in this frame.
    catch_up(state_->wheel_hold, overscroll, Moved, bounds.height());
    if (overscroll.step(now()))
        context.request_animation_frame();

    hitbox_ = context.insert_hitbox(bounds);
    context.with_content_mask(bounds, [&] {
        context.with_element_offset({0, overscroll.offset()}, [&] { child_.prepaint(context); });
    });

    // Only now has the child measured its content.
    if (handle_->scroll_range(Axis::Vertical) <= 0) {
        // The child has already been placed with the old shift, so one more frame has to draw it
        // without.
        if (overscroll.offset() != 0)
            context.request_animation_frame();
        overscroll.reset();
    }
}

void ScrollBounce::paint(Bounds bounds, Context& context) {
    const Wheel wheel{*state_,    handle_, hitbox_, context.redraw_token(), on_scroll_, context.line_height(),
                      stretches()};
    context.on_mouse_event<ScrollWheelEvent>(
        [wheel](const ScrollWheelEvent& event, DispatchPhase phase, Context& context) {
            // Called in both phases, since a gesture's pending start is dropped by different rules
            // in each.
            observe_scroll(event, phase, context);
            if (phase == DispatchPhase::Capture)
                wheel.claim(event, context);
        });
    context.with_content_mask(bounds, [&] { child_.paint(context); });
    // After the child's listeners, so that scrollers inside it have had their say.
    context.on_mouse_event<ScrollWheelEvent>(
        [wheel](const ScrollWheelEvent& event, DispatchPhase phase, Context& context) {
            if (phase == DispatchPhase::Capture)
                wheel.take(event, context);
        });
}

}  // namespace quorbin::tamsi::base
