/*
 * Turns elapsed time into an iteration and its eased progress: the delay is applied first, then
 * the time is divided into iterations, and direction and easing come last.
 */
#include "tamsi/base/motion/timing.h"

#include <algorithm>

namespace quorbin::tamsi::base {
namespace {

bool runs_backwards(TimingDirection direction, std::uint64_t iteration) {
    using enum TimingDirection;
    bool starts_backwards = direction == Reverse || direction == AlternateReverse;
    bool alternates = direction == Alternate || direction == AlternateReverse;
    // The two reversals cancel out: iteration 1 of `AlternateReverse` runs forwards.
    return starts_backwards != (alternates && iteration % 2 == 1);
}

}  // namespace

std::optional<Duration> Delay::local_time(Duration elapsed) const {
    elapsed = std::max(elapsed, Duration::zero());
    // Stops at the largest duration instead of overflowing.
    if (kind == Ahead)
        return elapsed + std::min(duration, Duration::max() - elapsed);
    if (elapsed < duration)
        return std::nullopt;
    return elapsed - duration;
}

TimingSample Timing::sample(Duration elapsed) const {
    auto at = [&](TimingPhase phase, std::uint64_t iteration, float progress) {
        float directed = runs_backwards(direction, iteration) ? 1 - progress : progress;
        return TimingSample{iteration, easing.sample(directed), phase};
    };

    auto time = delay.local_time(elapsed);
    if (!time)
        return at(TimingPhase::Before, 0, 0);
    // Returning here also keeps the subtraction at the end from wrapping below zero.
    if (iterations == 0u)
        return at(TimingPhase::After, 0, 0);

    if (duration > Duration::zero()) {
        // With iterations of 200 ms, 500 ms is iteration 2 at progress 0.5.
        auto iteration = static_cast<std::uint64_t>(*time / duration);
        std::chrono::duration<double> into_iteration = *time % duration;
        if (!iterations || iteration < *iterations)
            return at(TimingPhase::Active, iteration, static_cast<float>(into_iteration / duration));
    }
    // Holds the end of the last iteration: number 2 of three.
    return at(TimingPhase::After, iterations.value_or(1) - 1, 1);
}

}  // namespace quorbin::tamsi::base
