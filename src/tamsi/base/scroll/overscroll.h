#pragma once

#include "platform/input/events.h"
#include "platform/task/clock.h"
#include "support/function_ref.h"

#include <vector>

// Offsets here are vertical: a positive one pulls the content down past its start, a negative one pushes it
// up past its end. Deltas have the sign of a scroll event's.
namespace quorbin::tamsi::base {

/// A rubber band, and the critically damped spring that brings it back.
class Physics {
public:
    struct Settings {
        /// The largest stretch, in pixels.
        std::optional<float> limit = 36;
        /// Without a positive one, the band snaps back at once.
        Duration period = std::chrono::nanoseconds(502'655'000);
        /// How much of a small pull shows.
        float coefficient = 0.075F;
    };

    Settings settings;

    float offset() const;
    bool is_dragging() const { return dragging_; }
    bool is_at_rest() const { return x_ == 0 && v_ == 0; }

    /// Takes hold of the band where it is. It stretches against a viewport `extent` high.
    void begin(float extent);
    /// Spends `delta` on the stretch that there is, and returns what is left once the band has gone slack.
    float absorb(float delta);
    void stretch(float delta) { x_ += delta; }
    /// Hands the band to the spring. Only a `velocity` away from rest counts.
    void let_go(float velocity);
    /// Runs the spring for `seconds`, and returns whether it still moves.
    bool advance(float seconds);

private:
    /// While dragging, the distance pulled; otherwise the offset itself.
    float x_ = 0;
    float v_ = 0;
    float extent_ = 0;
    bool dragging_ = false;
};

/// The speed of a gesture, from its latest deltas in one direction.
class ScrollVelocity {
public:
    void sample(float delta, Instant time);
    /// In pixels a second, as of the last sample.
    float velocity() const { return velocity_; }
    /// False once the fingers have come to rest.
    bool is_fresh(Instant time) const;

private:
    struct Sample {
        Instant time;
        float delta;
    };

    std::vector<Sample> samples_;
    float velocity_ = 0;
};

/// The elasticity of one scrolling area. Its owner feeds it the scroll events it takes, steps it in each
/// frame and draws its content `offset()` further down.
class Overscroll {
public:
    /// Scrolls the content by as much of a delta as it can, and returns how much that was.
    using Apply = FunctionRef<float(float)>;

    Physics::Settings& settings() { return physics_.settings; }
    float offset() const { return physics_.offset(); }
    bool is_dragging() const { return physics_.is_dragging(); }

    /// Feeds one scroll event: what `apply` cannot take becomes stretch. Returns whether to draw again.
    bool packet(TouchPhase phase, Instant time, float delta, float extent, Apply apply);
    /// The same for content that cannot move, and for the bare start or end of a gesture.
    bool packet(TouchPhase phase, Instant time, float delta, float extent);
    /// Reports an event that is not fed, so that the gesture counts as going on.
    void touch_phase(TouchPhase phase, Instant time);
    /// The same without a phase.
    void follow(Instant time);
    /// Lets go because the gesture went elsewhere. Returns whether to draw again.
    bool interrupt_drag(Instant time);
    /// Runs the spring up to `time`, and returns whether another frame is needed.
    bool step(Instant time);
    /// Back to rest at once. The settings stay.
    void reset();

private:
    void drag(float delta, Apply apply);
    void release(float velocity, Instant time);

    Physics physics_;
    ScrollVelocity history_;
    /// The spring's clock, while it runs.
    std::optional<Instant> last_step_at_;
    std::optional<Instant> last_event_at_;
    /// The drag has not moved yet.
    bool zero_start_ = false;
    /// This gesture has had its bounce.
    bool flung_ = false;
    /// The events come from a device that reports gestures. Only their momentum bounces.
    bool phased_ = false;
};

}  // namespace quorbin::tamsi::base
