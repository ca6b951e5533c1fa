#include "platform/window/host.h"

#include <algorithm>

namespace quorbin {

TimerId Host::start_timer(Duration delay, Job job) {
    const Instant start = now();
    const TimerId timer{start + std::clamp(delay, Duration::zero(), Instant::max() - start), ++last_timer_};
    const auto position = timers_.emplace(timer, std::move(job)).first;
    if (position == timers_.begin())
        next_deadline_moved();
    return timer;
}

void Host::cancel_timer(TimerId timer) {
    // Taken out before it is destroyed: what the job owns may cancel other timers.
    const auto cancelled = timers_.extract(timer);
}

std::optional<Instant> Host::next_deadline() const {
    if (timers_.empty())
        return std::nullopt;
    return timers_.begin()->first.deadline;
}

bool Host::fire_timer(Instant time) {
    if (timers_.empty() || timers_.begin()->first.deadline > time)
        return false;
    timers_.extract(timers_.begin()).mapped()();
    return true;
}

void Host::drop_pending_work() {
    main_queue()->close();
    while (!timers_.empty())
        cancel_timer(timers_.begin()->first);
}

}  // namespace quorbin
