/*
 * Decides for each wheel event whether the input scrolls, stretches its rubber band or leaves the
 * event to the scrollers around it. Over the text this takes two passes through
 * `contend_for_scroll`: before the bubble phase the input claims what it can use, and in the
 * bubble phase it consumes the event if its claim was granted. Elsewhere over the input,
 * `on_scroll_wheel` decides at once. `consume` then scrolls elastically or plainly, and
 * `step_overscroll` carries the band on from frame to frame. `WheelState` links these calls.
 */
#include "tamsi/base/input/view/wheel.h"

#include "platform/window/app.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"

namespace quorbin::tamsi::base::input {

namespace {

bool is_ending(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

float viewport_height(const InputBaseState& state) {
    return state.display().input_bounds.size.height;
}

// A single-line input never counts as overflowing, which also rules out a rubber band for it,
// since `is_elastic` asks here.
bool overflows(const InputBaseState& state) {
    return state.is_multi_line() && state.display().scroll.content_height > viewport_height(state);
}

Point pixel_delta(const InputBaseState& state, const ScrollWheelEvent& event, const Context& context) {
    const auto& layout = state.display().last_layout;
    return event.delta.pixel_delta(layout ? layout->line_height : context.line_height());
}

ScrollOffset offset_after(const InputBaseState& state, Point delta) {
    const ScrollOffset offset = scroll_offset(state);
    return clamped_scroll_offset(state, {offset.x + delta.x, state.is_multi_line() ? offset.y + delta.y : 0});
}

/// Returns how far the text moved vertically.
float scroll_by(InputBaseState& state, Point delta) {
    // Measured after clamping, so it can be less than `delta`: with 10 pixels left, a request for
    // 30 returns 10. The subtraction is done in double and only the difference is narrowed.
    const double before = scroll_offset(state).y;
    update_scroll_offset_parts(state, offset_after(state, delta));
    return float(scroll_offset(state).y - before);
}

bool is_elastic(const InputBaseState& state, const ScrollWheelEvent& event) {
    return state.interaction().wheel.elastic_scroll && event.delta.precise() && !app().reduce_motion() &&
           overflows(state);
}

bool bounces(const InputBaseState& state, const ScrollWheelEvent& event) {
    // The end of a drag goes to the band whatever its direction, so that a last sideways event
    // still lets go of it.
    const bool lets_go = is_ending(event.phase) && state.interaction().wheel.overscroll.is_dragging();
    return is_elastic(state, event) && (lets_go || !is_sideways(event.delta.amount));
}

bool keeps_gesture(const WheelState& wheel, const ScrollWheelEvent& event) {
    return base::keeps_gesture(wheel.hold, wheel.overscroll, event);
}

/// Whether there is a use for `event` other than starting a stretch.
bool takes_scroll(const InputBaseState& state, const ScrollWheelEvent& event, Point delta) {
    const auto& wheel = state.interaction().wheel;
    // A stretched band or a gesture already held takes the event even where the text itself could
    // not move.
    if (wheel.overscroll.offset() != 0 || keeps_gesture(wheel, event))
        return true;
    if (is_sideways(delta))
        return offset_after(state, delta).x != scroll_offset(state).x;
    // A vertical event without movement is still taken, as it may carry a phase. At the end of the
    // text the clamped offset stays the same, so this is false and the scrollers around get their
    // chance.
    return overflows(state) && (delta.y == 0 || offset_after(state, delta).y != scroll_offset(state).y);
}

bool catch_up(InputBaseState& state, TouchPhase phase) {
    auto& wheel = state.interaction().wheel;
    return base::catch_up(wheel.hold, wheel.overscroll, phase, viewport_height(state));
}

/// These two return whether the rubber band changed.
bool scroll_elastically(InputBaseState& state, TouchPhase phase, Point delta, TakenScroll taken) {
    auto& band = state.interaction().wheel.overscroll;
    // A touch that has not moved yet, on a band at 0, changes nothing that is drawn, hence false.
    if (phase == TouchPhase::Started && delta == Point{} && band.offset() == 0) {
        band.reset();
        return false;
    }
    // Opens the drag with an empty packet, so that the event's own packet below has a drag to
    // continue.
    if (taken.begins_drag)
        band.packet(TouchPhase::Started, now(), 0, viewport_height(state));
    scroll_by(state, {delta.x, 0});
    // The callback tells the band how much of the movement the text itself took up.
    return band.packet(phase, now(), delta.y, viewport_height(state),
                       [&](float by) { return scroll_by(state, {0, by}); });
}

bool scroll_plainly(InputBaseState& state, const ScrollWheelEvent& event, Point delta) {
    auto& band = state.interaction().wheel.overscroll;
    // Read before the reset below can clear it, because the caller must still redraw the text
    // without its stretch.
    const bool was_stretched = band.offset() != 0;
    if (!is_elastic(state, event))
        band.reset();
    band.touch_phase(event.phase, now());
    if (is_ending(event.phase) && band.offset() != 0)
        band.packet(event.phase, now(), 0, viewport_height(state));
    scroll_by(state, delta);
    return was_stretched;
}

void hide_attachments(InputBaseState& state, const ScrollWheelEvent& event) {
    clear_hovered_diagnostic(state);
    set_edit_menu_visible(state, is_ending(event.phase));
}

void consume(InputBaseState& state, const ScrollWheelEvent& event, TakenScroll taken, Context& context) {
    auto& wheel = state.interaction().wheel;
    wheel.hold.take_boundary();  // The event itself says the same.
    const Point delta = pixel_delta(state, event, context);
    // Must be asked before scrolling, which changes the drag state that `bounces` reads. The hold
    // below, in contrast, needs that state as the scroll left it.
    const bool bounced = bounces(state, event);
    if (bounced ? scroll_elastically(state, event.phase, delta, taken) : scroll_plainly(state, event, delta))
        state.notify();
    wheel.hold.hold(bounced, delta != Point{} || wheel.overscroll.is_dragging(), now(), context,
                    weak_from(&state));
    hide_attachments(state, event);
    context.stop_propagation();
}

}  // namespace

void contend_for_scroll(InputBaseState& state, const Hitbox& hitbox, const ScrollWheelEvent& event,
                        DispatchPhase phase, Context& context) {
    observe_scroll(event, phase, context);
    if (phase == DispatchPhase::Bubble) {
        if (const auto taken = take_scroll(hitbox, event))
            consume(state, event, *taken, context);
        return;
    }

    // Comes before the claim, because `takes_scroll` and `bounces` read the band that this may
    // change.
    if (catch_up(state, event.phase))
        state.notify();
    auto& wheel = state.interaction().wheel;
    wheel.over_text = hitbox.should_handle_scroll(context);
    if (!wheel.over_text)
        return;
    // Starting a stretch is the last resort: if a scroller around this input has claimed the
    // event, the input does not bounce at its end but lets that one scroll.
    const bool is_outermost = !claimed_around(hitbox, context);
    if (takes_scroll(state, event, pixel_delta(state, event, context)) ||
        (is_outermost && bounces(state, event)))
        claim_scroll(hitbox, keeps_gesture(wheel, event) ? ClaimStrength::Held : ClaimStrength::Plain, event,
                     context);
}

void on_scroll_wheel(InputBaseState& state, const ScrollWheelEvent& event, Context& context) {
    // Over the text the claims have already decided, so an event that still arrives here only
    // updates the attachments.
    if (!state.interaction().wheel.over_text &&
        (takes_scroll(state, event, pixel_delta(state, event, context)) || bounces(state, event)))
        consume(state, event, {take_scroll_start(event, context)}, context);
    else
        hide_attachments(state, event);
}

float step_overscroll(InputBaseState& state, Context& context) {
    auto& band = state.interaction().wheel.overscroll;
    if (app().reduce_motion())
        band.reset();
    // The result can be dropped, since the frame being built draws the new offset anyway.
    catch_up(state, TouchPhase::Moved);
    if (band.step(now()))
        context.request_animation_frame();
    return band.offset();
}

}  // namespace quorbin::tamsi::base::input
