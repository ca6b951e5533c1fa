#include "platform/element/ongoing_scroll.h"

namespace quorbin {

namespace {

/// Devices that report no phases end a gesture by falling silent for this long.
constexpr auto gesture_gap = std::chrono::milliseconds(100);
/// A turn is a move of at least this many pixels that is this many times longer across the axis than along
/// it.
constexpr float least_turn = 6;
constexpr float turn_ratio = 2;

}  // namespace

void OngoingScroll::lock_axis(Point& delta, TouchPhase phase) {
    if (phase == TouchPhase::Started || now() - last_event_ > gesture_gap)
        axis_.reset();
    last_event_ = now();

    if (axis_) {
        const float across = std::abs(delta[other_axis(*axis_)]);
        if (across >= least_turn && across >= turn_ratio * std::abs(delta[*axis_]))
            axis_ = other_axis(*axis_);
    } else if (delta != Point{}) {
        axis_ = std::abs(delta.x) > std::abs(delta.y) ? Axis::Horizontal : Axis::Vertical;
    }
    if (axis_)
        delta[other_axis(*axis_)] = 0;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        axis_.reset();
}

}  // namespace quorbin
