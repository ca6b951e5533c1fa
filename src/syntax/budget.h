#pragma once

#include <chrono>
#include <optional>
#include <stop_token>

namespace quorbin::syntax {

/// When a parse or a query gives up. By default, never.
struct Budget {
    using Clock = std::chrono::steady_clock;

    std::stop_token stop;
    std::optional<Clock::time_point> deadline;

    /// Ends `limit` from now; without a limit, never.
    static Budget within(std::optional<Clock::duration> limit) {
        return limit ? Budget{.deadline = Clock::now() + *limit} : Budget{};
    }

    bool is_spent() const { return stop.stop_requested() || (deadline && Clock::now() >= *deadline); }
};

}  // namespace quorbin::syntax
