#pragma once

#include <chrono>

namespace quorbin {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

/// The time on the clock that timers and animations run on. In tests it moves only when they advance it.
Instant now();

}  // namespace quorbin
