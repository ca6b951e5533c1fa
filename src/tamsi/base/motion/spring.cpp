/*
 * Moves a value towards its target as a damped spring, solved in closed form instead of by small
 * time steps. `spring` keeps position, velocity and time for each id, advances them with
 * `Spring::step` on each render and asks for frames until `is_at_rest` lets it snap to the target.
 */
#include "tamsi/base/motion/spring.h"

#include "platform/window/app.h"
#include "support/verify.h"

#include <cmath>
#include <numbers>

namespace quorbin::tamsi::base {
namespace {

using Seconds = std::chrono::duration<double>;

struct SpringTransition {
    Instant updated_at;
    SpringMotion motion;
    /// As of the last step.
    float target;
};

double angular_frequency(Duration period) {
    return 2 * std::numbers::pi / Seconds(period).count();
}

/// The two solutions of the damped oscillator from which every motion is made.
struct Modes {
    double even;
    double odd;
};

Modes modes_at(double time, double frequency, double damping) {
    // This close to critical damping `rate` is nearly 0 and dividing by it loses precision, so the
    // limit is used instead: `sin(rate * time) / rate` tends to `time`.
    constexpr double critical_band = 1e-6;
    double decay = damping * frequency;
    double rate = frequency * std::sqrt(std::abs(damping * damping - 1));
    if (damping > 1 + critical_band) {
        // Written with falling exponentials only, so that a long step cannot overflow.
        double slow = std::exp((rate - decay) * time);
        double fast = std::exp(-(rate + decay) * time);
        return {(slow + fast) / 2, (slow - fast) / (2 * rate)};
    }
    double envelope = std::exp(-decay * time);
    if (damping < 1 - critical_band)
        return {envelope * std::cos(rate * time), envelope * std::sin(rate * time) / rate};
    return {envelope, envelope * time};
}

}  // namespace

Spring Spring::with_damping(float ratio) const {
    if (!std::isfinite(ratio) || ratio < 0)
        panic("spring damping must be finite and non-negative");
    return {period, ratio, epsilon, enabled};
}

SpringMotion Spring::step(SpringMotion motion, float target, Duration elapsed) const {
    double frequency = angular_frequency(period);
    double decay = damping * frequency;
    // A negative time counts as zero, where `even` is 1 and `odd` is 0 and the motion comes back
    // unchanged.
    auto [even, odd] = modes_at(std::max(Seconds(elapsed).count(), 0.0), frequency, damping);
    double offset = motion.position - target;
    double velocity = motion.velocity;
    return {
        static_cast<float>(target + offset * even + (velocity + decay * offset) * odd),
        static_cast<float>(velocity * even - (frequency * frequency * offset + decay * velocity) * odd),
    };
}

bool Spring::is_at_rest(SpringMotion motion, float target) const {
    // Position alone is not enough, as an underdamped spring crosses its target at speed. With a
    // period of one second and an epsilon of 0.001, the speed must be at most about 0.0063 a
    // second.
    return std::abs(motion.position - target) <= epsilon &&
           std::abs(motion.velocity) <= angular_frequency(period) * epsilon;
}

float spring(ElementId id, const Spring& parameters, float target, Context& context) {
    const SpringTransition settled{now(), {target, 0}, target};
    // A new id starts settled, so its first value is the target itself, without motion.
    auto& state = context.keyed_state<SpringTransition>(id, [&] { return settled; });
    // Exact comparison works because a settled state stores the target itself and a velocity of
    // zero.
    bool rests = state.motion.velocity == 0 && state.motion.position == target;
    bool animates = parameters.enabled && parameters.period > Duration::zero() && !app().reduce_motion();

    if (animates && !rests) {
        // The time since the last step belongs to the old target: a long rest must not become a jump.
        auto motion = parameters.step(state.motion, state.target, settled.updated_at - state.updated_at);
        // Tested against the new target. At rest on 0 when the target becomes 1, the value stays 0
        // for this frame, and the next step pulls it towards 1.
        if (!parameters.is_at_rest(motion, target)) {
            state = {settled.updated_at, motion, target};
            context.request_animation_frame();
            return motion.position;
        }
    }
    state = settled;
    return target;
}

}  // namespace quorbin::tamsi::base
