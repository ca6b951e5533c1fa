#pragma once

#include "platform/task/clock.h"

#include <optional>

namespace quorbin::tamsi::base {

/// A number on its way from one value to another.
struct Tween {
    Instant start;
    Duration duration{};
    float from = 0;
    float to = 0;

    bool is_running(Instant time) const { return from != to && time - start < duration; }
    float value_at(Instant time, float (*ease)(float)) const;
};

/// How scrollbars fade and slide in and out. They start hidden.
class VisibilityAnimation {
public:
    struct Sample {
        float opacity = 0;
        /// 1 when the bar is in its place, 0 when it has slid out over its edge.
        float reveal = 0;
        bool animating = false;
    };

    struct Target {
        bool visible = false;
        /// Whether appearing bars slide. Disappearing ones always do.
        bool slides_in = false;
        /// For the whole way: a part of it takes a part of the time.
        Duration duration{};
    };

    void head_for(Target target, Instant time);
    Sample sample(Instant time) const;

private:
    Tween opacity_;
    Tween reveal_;
    bool slides_in_ = false;
};

/// The thickness of a thumb. It takes its first target at once.
class WidthTween {
public:
    float follow(float target, Duration duration, Instant time);
    bool is_running(Instant time) const { return tween_ && tween_->is_running(time); }

private:
    std::optional<Tween> tween_;
};

}  // namespace quorbin::tamsi::base
