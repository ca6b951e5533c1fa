/*
 * Turns the part of a scroll that the content cannot take into a damped stretch, and springs it
 * back. An event first slackens the stretch there is, then scrolls the content through `apply`,
 * and what is still left pulls the band further. Ending the drag turns the pulled distance into
 * the shown offset and starts the spring, which `step` advances by its own clock. Momentum that
 * meets an edge after the drag goes straight to the spring, once per gesture.
 */
#include "tamsi/base/scroll/overscroll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorbin::tamsi::base {
namespace {

using namespace std::chrono_literals;

constexpr float rest_distance = 0.1F;
constexpr float rest_speed = 1;
/// Keep the inverses of the limit and of the band finite.
constexpr float fullest_stretch = 0.999F;
constexpr float least_slack = 0.01F;

constexpr auto velocity_window = 50ms;
constexpr float assumed_frame_rate = 60;
constexpr auto gesture_gap = 250ms;
/// How much of the gesture's speed the spring gets.
constexpr float release_gain = 0.31F;
/// Less than this left over from scrolling is rounding, not an edge.
constexpr float least_left_over = 0.01F;

float seconds_in(Duration duration) {
    return std::chrono::duration<float>(duration).count();
}

float angular_rate(Duration period) {
    return 2 * std::numbers::pi_v<float> / seconds_in(period);
}

/// The highest speed up to `speed` at which a spring that starts `distance` out stays within `limit`.
float speed_within(float limit, float distance, float speed, float rate) {
    // From `distance` with the release speed `s`, the offset is exp(-rate * t) * (distance + s *
    // t). It turns at t = 1 / rate - distance / s, which is still ahead if s exceeds distance *
    // rate; otherwise the start is the peak.
    const auto peak = [&](float s) {
        return s > distance * rate ? s / rate * std::exp(distance * rate / s - 1) : distance;
    };
    if (!(peak(speed) > limit))
        return speed;
    // The peak grows with the speed, so halving finds the bound, and `low` is the side that keeps
    // the limit. With distance 0, rate 12.5 and limit 36 the result nears 36 * 12.5 * e, about
    // 1223.
    constexpr int rounds = 24;
    float low = 0;
    float high = speed;
    for (int round = 0; round < rounds; ++round) {
        const float middle = (low + high) / 2;
        (peak(middle) > limit ? high : low) = middle;
    }
    return low;
}

}  // namespace

float Physics::offset() const {
    if (!dragging_)
        return x_;
    // With the default settings, 400 pixels pulled against an extent of 600 make a pull of 30, a
    // rubber of 28.6 and an offset of about 23.8.
    const float pull = settings.coefficient * x_;
    const float rubber = pull / (std::abs(pull) / extent_ + 1);
    return settings.limit ? *settings.limit * std::tanh(rubber / *settings.limit) : rubber;
}

void Physics::begin(float extent) {
    float rubber = offset();
    if (rubber == 0 || extent_ == 0)  // A stretched band keeps its shape.
        extent_ = std::fmax(extent, 1.0F);
    if (const auto limit = settings.limit)
        rubber = *limit * std::atanh(std::clamp(rubber / *limit, -fullest_stretch, fullest_stretch));
    // Solves the formula in `offset` for `x_`, so that a band caught in mid-spring does not jump
    // as `x_` changes meaning.
    x_ = rubber / (settings.coefficient * std::max(1 - std::abs(rubber) / extent_, least_slack));
    v_ = 0;
    dragging_ = true;
}

float Physics::absorb(float delta) {
    const float pulled = x_ + delta;
    // The band has gone slack or crossed rest: at 10 a delta of -25 leaves -15 for the content,
    // while -4 just shortens the stretch to 6.
    if (pulled * x_ <= 0) {
        x_ = 0;
        return pulled;
    }
    x_ = pulled;
    return 0;
}

void Physics::let_go(float velocity) {
    // Must come before `dragging_` is cleared, since `offset` would then return the raw pulled
    // distance.
    x_ = offset();
    dragging_ = false;
    if (settings.period <= Duration::zero()) {
        x_ = v_ = 0;
        return;
    }
    const float rate = angular_rate(settings.period);
    float speed = velocity * x_ < 0 ? 0 : std::abs(velocity);
    if (settings.limit)
        speed = speed_within(*settings.limit, std::abs(x_), speed, rate);
    // Makes `drift` in `advance` equal the release speed. With a speed of 0 the offset just decays
    // towards rest and does not cross it.
    v_ = std::copysign(speed, velocity) - rate * x_;
}

bool Physics::advance(float seconds) {
    if (dragging_ || is_at_rest())
        return false;
    if (settings.period > Duration::zero()) {
        const float rate = angular_rate(settings.period);
        // This is the exact solution for the elapsed time, so a long frame cannot make the spring
        // unstable.
        const float decay = std::exp(-rate * seconds);
        const float drift = v_ + rate * x_;
        x_ = decay * (x_ + seconds * drift);
        v_ = decay * (v_ - seconds * rate * drift);
        // The distance alone cannot tell rest: a bounce off an edge starts at 0 with speed.
        if (std::abs(x_) >= rest_distance || std::abs(v_) >= rest_speed)
            return true;
    }
    x_ = v_ = 0;
    return false;
}

void ScrollVelocity::sample(float delta, Instant time) {
    if (delta == 0)
        return;
    if (!samples_.empty() && samples_.back().delta * delta < 0)
        samples_.clear();
    samples_.push_back({time, delta});
    // One sample from before the window stays, to tell how long the others took.
    while (samples_.size() > 1 && time - samples_[1].time > velocity_window)
        samples_.erase(samples_.begin());

    float distance = 0;
    for (const Sample& sample : samples_)
        distance += sample.delta;
    const float span = seconds_in(time - samples_.front().time);
    // The first delta was covered before the span began, so it is left out: 10, 8 and 6 at 0, 10
    // and 20 ms make 14 / 0.02 = 700. A lone 10 counts as one frame's worth, 600.
    velocity_ = span > 0 ? (distance - samples_.front().delta) / span : distance * assumed_frame_rate;
}

bool ScrollVelocity::is_fresh(Instant time) const {
    return !samples_.empty() && time - samples_.back().time < velocity_window;
}

bool Overscroll::packet(TouchPhase phase, Instant time, float delta, float extent, Apply apply) {
    const float before = offset();
    // Comes before the sample, because it may clear the history of an older gesture.
    touch_phase(phase, time);
    history_.sample(delta, time);

    if (phase == TouchPhase::Started) {
        physics_.begin(extent);
        flung_ = false;
        zero_start_ = delta == 0;
    } else if (delta != 0) {
        zero_start_ = false;
    } else if (zero_start_ && is_dragging()) {
        return interrupt_drag(time);
    }

    if (is_dragging()) {
        drag(delta, apply);
        if (phase != TouchPhase::Ended && phase != TouchPhase::Cancelled)
            return offset() != before;
        const bool thrown = offset() != 0 && history_.is_fresh(time);
        release(thrown ? history_.velocity() * release_gain : 0, time);
    } else {
        // Calls `apply` even if no bounce can follow, so that momentum goes on scrolling the
        // content.
        const bool hit_edge = std::abs(delta - apply(delta)) > least_left_over;
        if (!hit_edge || flung_ || !phased_)
            return false;
        release(history_.velocity() * release_gain, time);
        // `release` has just cleared this, as the offset is still 0 at the edge. Unset, each
        // further momentum event would restart the bounce.
        flung_ = true;
    }
    return !physics_.is_at_rest() || before != 0;
}

bool Overscroll::packet(TouchPhase phase, Instant time, float delta, float extent) {
    return packet(phase, time, delta, extent, [](float) { return 0.0F; });
}

void Overscroll::drag(float delta, Apply apply) {
    const float residual = physics_.absorb(delta);
    if (residual == 0)
        return;
    if (const float left_over = residual - apply(residual); std::abs(left_over) > least_left_over)
        physics_.stretch(left_over);
}

void Overscroll::release(float velocity, Instant time) {
    physics_.let_go(velocity);
    zero_start_ = false;
    flung_ = offset() != 0;
    last_step_at_ = time;
}

void Overscroll::touch_phase(TouchPhase phase, Instant time) {
    follow(time);
    phased_ |= phase != TouchPhase::Moved;
}

void Overscroll::follow(Instant time) {
    const auto last = std::exchange(last_event_at_, time);
    if (is_dragging() || (last && time - *last < gesture_gap))
        return;
    history_ = {};
    flung_ = phased_ = false;
}

bool Overscroll::interrupt_drag(Instant time) {
    if (!is_dragging())
        return false;
    const bool stretched = offset() != 0;
    release(0, time);
    return stretched;
}

bool Overscroll::step(Instant time) {
    const bool moving = physics_.advance(seconds_in(time - last_step_at_.value_or(time)));
    last_step_at_ = moving ? std::optional(time) : std::nullopt;
    return moving;
}

void Overscroll::reset() {
    const Physics::Settings kept = settings();
    *this = {};
    settings() = kept;
}

}  // namespace quorbin::tamsi::base
