#pragma once

#include "platform/input/events.h"
#include "platform/task/clock.h"

namespace quorbin {

/// Keeps a trackpad gesture on the axis it began on, since fingers never move quite straight.
class OngoingScroll {
public:
    /// Sets the part of `delta` that lies across the gesture's axis to 0. A new gesture, a pause, or a clear
    /// turn onto the other axis chooses the axis anew.
    void lock_axis(Point& delta, TouchPhase phase);

private:
    std::optional<Axis> axis_;
    Instant last_event_;
};

}  // namespace quorbin
