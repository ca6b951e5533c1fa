/*
 * Computes fades, slides and thumb widths as pure functions of a start time, so nothing has to
 * tick between frames. A new goal starts from the value reached so far, which keeps a reversal
 * from jumping.
 */
#include "tamsi/base/scroll/scrollbar_motion.h"

#include "tamsi/base/motion/easing.h"

#include <algorithm>
#include <cmath>

namespace quorbin::tamsi::base {
namespace {

float steadily(float t) {
    return t;
}

float accelerating(float t) {
    return t * t * t;
}

}  // namespace

float Tween::value_at(Instant time, float (*ease)(float)) const {
    if (!is_running(time))
        return to;
    // Below 1 here, since a finished tween has already returned. Only a time before the start
    // needs clamping.
    const float progress = std::chrono::duration<float>(time - start) / duration;
    return from + (to - from) * ease(std::max(progress, 0.0F));
}

void VisibilityAnimation::head_for(Target target, Instant time) {
    const float goal = target.visible ? 1 : 0;
    if (target.duration == Duration::zero()) {
        opacity_ = reveal_ = {time, {}, goal, goal};
    } else if (opacity_.to != goal || slides_in_ != target.slides_in) {
        const Sample present = sample(time);
        // Bars that appear without sliding stand in their place from the first frame.
        const float reveal = target.visible && !target.slides_in ? 1 : present.reveal;
        // The longer remaining way sets the time for both: from opacity 0.4 to 1 with the bar in
        // place, 200 ms become 120 ms.
        const double way = std::max(std::abs(goal - present.opacity), std::abs(goal - reveal));
        const auto duration = std::chrono::duration_cast<Duration>(target.duration * way);
        opacity_ = {time, duration, present.opacity, goal};
        reveal_ = {time, duration, reveal, goal};
    }
    slides_in_ = target.slides_in;
}

VisibilityAnimation::Sample VisibilityAnimation::sample(Instant time) const {
    const bool appearing = opacity_.to > 0;
    return {opacity_.value_at(time, appearing ? steadily : accelerating),
            reveal_.value_at(time, appearing ? ease_out_cubic : accelerating),
            opacity_.is_running(time) || reveal_.is_running(time)};
}

float WidthTween::follow(float target, Duration duration, Instant time) {
    if (!tween_ || duration == Duration::zero())
        tween_ = Tween{time, {}, target, target};
    else if (tween_->to != target)
        tween_ = Tween{time, duration, tween_->value_at(time, ease_out_cubic), target};
    return tween_->value_at(time, ease_out_cubic);
}

}  // namespace quorbin::tamsi::base
