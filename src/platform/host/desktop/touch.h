#pragma once

#include "platform/input/events.h"

#include <chrono>
#include <functional>
#include <span>

namespace quorbin::desktop {

/// Makes gestures of fingers on a touch screen: a drag, a tap, a scroll, a long press or a pinch.
class TouchGestures {
public:
    static constexpr std::chrono::milliseconds long_press_delay{500};

    /// `send` returns whether the event was consumed.
    explicit TouchGestures(std::function<bool(const HostEvent&)> send) : send_(std::move(send)) {}

    /// Where the fingers that are down are now, in the order they landed. None ends the gesture.
    void update(std::span<const Point> fingers, std::chrono::milliseconds time);
    /// `long_press_delay` has passed since the first finger landed.
    void hold();
    /// The system has taken the touch for itself.
    void cancel();

private:
    enum class Gesture { None, Undecided, Drag, Scroll, LongPress, Pinch, Spent };

    void begin(Point finger);
    void move(Point finger);
    void pinch(Point first, Point second);
    void tap(std::chrono::milliseconds time);
    /// Sends a phase of the gesture under way.
    bool report(TouchPhase phase, Point moved = {});

    std::function<bool(const HostEvent&)> send_;
    Gesture gesture_ = Gesture::None;
    Point start_;
    Point position_;
    float spread_ = 0;
    Point last_tap_;
    std::chrono::milliseconds last_tap_time_{};
    int tap_count_ = 0;
};

}  // namespace quorbin::desktop
