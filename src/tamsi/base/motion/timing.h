#pragma once

#include "platform/task/clock.h"
#include "tamsi/base/motion/easing.h"

#include <cstdint>
#include <optional>

namespace quorbin::tamsi::base {

/// When a run begins: after a wait, or at once as if some time had already passed.
struct Delay {
    enum Kind { Wait, Ahead };

    Kind kind = Wait;
    Duration duration{};

    /// How far the run is after `elapsed`; nothing while it waits.
    std::optional<Duration> local_time(Duration elapsed) const;
};

enum class TimingDirection : std::uint8_t { Normal, Reverse, Alternate, AlternateReverse };
enum class TimingPhase : std::uint8_t { Before, Active, After };

struct TimingSample {
    std::uint64_t iteration = 0;
    /// Eased, within the iteration.
    float progress = 0;
    TimingPhase phase = TimingPhase::Before;

    bool active() const { return phase == TimingPhase::Active; }
    bool finished() const { return phase == TimingPhase::After; }
};

/// A delayed, repeating and perhaps alternating run of an easing, like a CSS animation.
struct Timing {
    static constexpr std::nullopt_t infinite = std::nullopt;

    Delay delay;
    std::optional<std::uint64_t> iterations = 1;
    /// Of one iteration.
    Duration duration{};
    Easing easing;
    TimingDirection direction = TimingDirection::Normal;

    TimingSample sample(Duration elapsed) const;
};

}  // namespace quorbin::tamsi::base
