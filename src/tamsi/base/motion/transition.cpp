/*
 * Computes the value to draw while something moves to a target in a fixed time. Each render calls
 * transition_with_status, which finds the ValueTransition kept under the id and samples its
 * current run. A new target makes retarget replace that run, starting at the value reached so far,
 * so the motion has no jump. Time comes in as an argument below that entry point, so one instant
 * serves a whole sample.
 */
#include "tamsi/base/motion/transition.h"

#include "platform/window/app.h"

#include <cmath>

namespace quorbin::tamsi::base {

TransitionSample Transition::progress(Duration elapsed, Duration length) const {
    auto time = delay.local_time(elapsed);
    if (!time)
        return {0, TransitionStatus::Delayed};
    // A length of zero ends here, before it could become a divisor.
    if (*time >= length)
        return {1, TransitionStatus::Finished};
    return {std::chrono::duration<float>(*time) / length, TransitionStatus::Running};
}

TransitionSample TransitionRun::sample(const Transition& transition, Instant now) const {
    // The run's own duration is used because a reversal may have shortened it; the delay and the
    // easing come from the transition.
    auto [progress, status] = transition.progress(now - started_at, duration);
    return {std::lerp(from, to, transition.sample(progress)), status};
}

float TransitionRun::scale_back(const Transition& transition, Instant now) const {
    float eased = transition.sample(transition.progress(now - started_at, duration).value);
    // Share of the full distance to cover on the way back. A first run turned at eased 0.25 gives
    // 0.25; that return turned at eased 0.5 gives 0.5 * 0.25 + 0.75 = 0.875. The cap holds when an
    // easing overshoots.
    return std::fmin(std::abs(eased * scale + 1 - scale), 1.0f);
}

Duration scaled(Duration duration, float scale) {
    return std::chrono::round<Duration>(duration * static_cast<double>(scale));
}

TransitionSample ValueTransition::sample_transition(const Transition& transition, float target, Instant now) {
    if (target != run_.to) {
        retarget(transition, target, now);
        return run_.sample(transition_, now);
    }
    // Equal ends mean rest, which would otherwise be reported as Finished.
    if (run_.from == run_.to)
        return {target, TransitionStatus::Idle};
    return run_.sample(transition_, now);
}

void ValueTransition::retarget(const Transition& transition, float target, Instant now) {
    // Sampled before the old transition and run are overwritten below.
    auto current = run_.sample(transition_, now);
    bool reverses = current.is_moving() && target == origin_;
    float scale = reverses ? run_.scale_back(transition_, now) : 1;

    transition_ = transition;
    if (transition_.delay.kind == Delay::Ahead)
        transition_.delay.duration = scaled(transition_.delay.duration, scale);
    // Reads run_.to, so it must precede the new run. Going 0 to 1 and turned at 0.25, the origin
    // becomes 1, and another turn counts as a reversal again.
    origin_ = reverses ? run_.to : current.value;
    run_ = {now, scaled(transition.duration, scale), current.value, target, scale};
}

TransitionSample transition_with_status(ElementId id, const Transition& transition, float target,
                                        Context& context) {
    auto& state = context.keyed_state<ValueTransition>(id, [&] { return ValueTransition(target); });
    if (transition.duration == Duration::zero() || (app().reduce_motion() && !transition.essential)) {
        // Resting at the target means a later animated change starts from there.
        state = ValueTransition(target);
        return {target, TransitionStatus::Finished};
    }
    auto sample = state.sample_transition(transition, target, now());
    // Delayed counts as moving, so frames keep coming until the delay is over.
    if (sample.is_moving())
        context.request_animation_frame();
    return sample;
}

}  // namespace quorbin::tamsi::base
