#pragma once

#include "tamsi/base/motion/timing.h"

namespace quorbin {
class Context;
class ElementId;
}  // namespace quorbin

namespace quorbin::tamsi::base {

enum class TransitionStatus { Idle, Delayed, Running, Finished };

/// An animated value as it stands in this frame.
struct TransitionSample {
    float value = 0;
    TransitionStatus status = TransitionStatus::Idle;

    bool is_moving() const {
        return status == TransitionStatus::Delayed || status == TransitionStatus::Running;
    }
};

/// How a value travels to a new target in a fixed time: `Transition{.duration = 200ms, .easing = curve}`.
struct Transition {
    Delay delay;
    Duration duration{};
    Easing easing = Easing::custom(ease_out_cubic);
    /// Keeps animating when the user asks for reduced motion.
    bool essential = false;

    float sample(float progress) const { return easing.sample(progress); }
    /// How far a run of `length` is after `elapsed`, from 0 to 1 and before easing.
    TransitionSample progress(Duration elapsed, Duration length) const;
};

/// One journey of a value. The way back from an unfinished one is only as long as the way so far.
struct TransitionRun {
    Instant started_at;
    Duration duration{};
    float from = 0;
    float to = 0;
    /// The share of a whole journey that this one covers.
    float scale = 1;

    static TransitionRun resting_at(float value, Instant now) { return {now, {}, value, value}; }

    TransitionSample sample(const Transition& transition, Instant now) const;
    /// The `scale` of a run that turns back now.
    float scale_back(const Transition& transition, Instant now) const;
};

/// `duration` times `scale`.
Duration scaled(Duration duration, float scale);

/// A value that follows its target through transitions.
class ValueTransition {
public:
    explicit ValueTransition(float value) : run_(TransitionRun::resting_at(value, {})), origin_(value) {}

    /// A run keeps the transition it began with; `transition` counts from the next change of target.
    TransitionSample sample_transition(const Transition& transition, float target, Instant now);

private:
    void retarget(const Transition& transition, float target, Instant now);

    Transition transition_;
    TransitionRun run_;
    /// Where the motion came from: a target equal to it is a reversal.
    float origin_;
};

/// The value to draw now on the way to `target`. Call it on every render with the same `id`; it asks for
/// frames while the value moves.
TransitionSample transition_with_status(ElementId id, const Transition& transition, float target,
                                        Context& context);

}  // namespace quorbin::tamsi::base
