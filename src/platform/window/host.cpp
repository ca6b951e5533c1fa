#include "platform/window/host.h"

#include <algorithm>

namespace quorbin {

TimerId Host::start_timer(Duration delay, Job job) {
    const Instant start = now();
    delay = std::clamp(delay, Duration::zero(), Instant::max() - start);
    const TimerId timer{start + delay, ++last_timer_};
    const Duration lateness =
        std::min({delay / lateness_share, most_lateness, Instant::max() - timer.deadline});
    const std::optional<Instant> wake = next_wake();
    timers_.emplace(timer, Pending{std::move(job), lateness});
    if (!wake || timer.deadline + lateness < *wake)
        next_deadline_moved();
    return timer;
}

void Host::cancel_timer(TimerId timer) {
    const bool was_first = !timers_.empty() && timers_.begin()->first == timer;
    // Taken out before it is destroyed: what the job owns may cancel other timers.
    const auto cancelled = timers_.extract(timer);
    // Else the event loop would wake for it all the same: a debounce that each key starts again would cost a
    // wake-up a key.
    if (was_first)
        next_deadline_moved();
}

std::optional<Instant> Host::next_deadline() const {
    if (timers_.empty())
        return std::nullopt;
    return timers_.begin()->first.deadline;
}

std::optional<Instant> Host::next_wake() const {
    std::optional<Instant> wake;
    for (const auto& [timer, pending] : timers_) {
        if (wake && timer.deadline > *wake)
            break;
        wake = std::min(wake.value_or(Instant::max()), timer.deadline + pending.lateness);
    }
    return wake;
}

bool Host::fire_timer(Instant time) {
    if (timers_.empty() || timers_.begin()->first.deadline > time)
        return false;
    timers_.extract(timers_.begin()).mapped().job();
    return true;
}

void Host::drop_pending_work() {
    main_queue()->close();
    while (!timers_.empty())
        cancel_timer(timers_.begin()->first);
}

}  // namespace quorbin
