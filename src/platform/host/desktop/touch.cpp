/*
 * Turns successive finger positions into host events by stepping `gesture_` from state to state. A
 * lone finger is first offered as a drag; if that is refused, it stays undecided until it scrolls,
 * is held, or lifts as a tap. Phases go out through `report`, which sends nothing for states that
 * have none.
 */
#include "platform/host/desktop/touch.h"

namespace quorbin::desktop {
namespace {

/// How far a finger may stray and still be taken to rest.
constexpr float slop = 10;
constexpr std::chrono::milliseconds double_tap_interval{400};

}  // namespace

void TouchGestures::update(std::span<const Point> fingers, std::chrono::milliseconds time) {
    if (fingers.empty()) {
        if (gesture_ == Gesture::Undecided)
            tap(time);
        report(TouchPhase::Ended);
        gesture_ = Gesture::None;
    } else if (fingers.size() > 1) {
        pinch(fingers[0], fingers[1]);
    } else if (gesture_ == Gesture::None) {
        begin(fingers[0]);
    } else if (gesture_ == Gesture::Pinch) {
        report(TouchPhase::Ended);
        // The finger left over from a pinch sends nothing more until it lifts or a second one
        // starts a new pinch.
        gesture_ = Gesture::Spent;
    } else {
        move(fingers[0]);
    }
}

void TouchGestures::hold() {
    if (gesture_ != Gesture::Undecided)
        return;
    gesture_ = Gesture::LongPress;
    // Refused, the finger is undecided again and can still scroll or tap.
    if (!report(TouchPhase::Started))
        gesture_ = Gesture::Undecided;
}

void TouchGestures::cancel() {
    report(TouchPhase::Cancelled);
    gesture_ = Gesture::None;
}

void TouchGestures::begin(Point finger) {
    start_ = position_ = finger;
    gesture_ = Gesture::Drag;
    if (!report(TouchPhase::Started))
        gesture_ = Gesture::Undecided;
}

void TouchGestures::move(Point finger) {
    if (gesture_ == Gesture::Undecided) {
        if ((finger - start_).magnitude() <= slop)
            return;
        gesture_ = Gesture::Scroll;
        report(TouchPhase::Started);
    }
    // A scroll's first delta includes the slop, as `position_` is still where the finger landed:
    // from (0, 0) to (0, 12) it is 12 down.
    const Point before = std::exchange(position_, finger);
    report(TouchPhase::Moved, finger - before);
}

void TouchGestures::pinch(Point first, Point second) {
    if (gesture_ != Gesture::Pinch)
        cancel();
    position_ = (first + second) / 2;
    // At least 1, since the next call divides by it. Fingers going from 100 to 150 apart give a
    // delta of 0.5.
    const float before = std::exchange(spread_, std::max(1.0F, (first - second).magnitude()));
    if (std::exchange(gesture_, Gesture::Pinch) == Gesture::Pinch)
        send_(PinchEvent{.position = position_, .delta = spread_ / before - 1});
    else
        report(TouchPhase::Started);
}

void TouchGestures::tap(std::chrono::milliseconds time) {
    // Counted from lift to lift and from the tap just before, so a third quick tap nearby has a
    // count of 3.
    const bool repeats =
        time - last_tap_time_ <= double_tap_interval && (start_ - last_tap_).magnitude() <= 2 * slop;
    tap_count_ = repeats ? tap_count_ + 1 : 1;
    last_tap_ = start_;
    last_tap_time_ = time;
    send_(MouseDownEvent{.position = start_, .click_count = tap_count_});
    send_(MouseUpEvent{.position = start_, .click_count = tap_count_});
}

bool TouchGestures::report(TouchPhase phase, Point moved) {
    switch (gesture_) {
    case Gesture::Drag: return send_(TouchDragEvent{start_, position_, phase});
    case Gesture::LongPress: return send_(LongPressEvent{start_, position_, phase});
    case Gesture::Pinch: return send_(PinchEvent{.position = position_, .phase = phase});
    case Gesture::Scroll:
        return send_(ScrollWheelEvent{.position = start_,
                                      .delta = ScrollDelta::pixels(moved.x, moved.y),
                                      .phase = phase,
                                      .has_gesture_phase = true});
    default: return false;
    }
}

}  // namespace quorbin::desktop
