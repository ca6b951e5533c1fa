#pragma once

#include "platform/task/clock.h"
#include "platform/window/desktop.h"
#include "platform/window/host_window.h"
#include "platform/window/main_queue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace quorbin {

/// Names a timer until it fires. A default one names none.
struct TimerId {
    Instant deadline;
    std::uint64_t serial = 0;

    auto operator<=>(const TimerId&) const = default;
};

/// What the desktop tells the application as a whole. Any of these may be left empty.
struct HostCallbacks {
    std::function<void()> settings_changed;
    std::function<void(std::vector<std::string>)> open_urls;
    std::function<void(SystemNotificationResponse)> notification_response;
    /// The session is ending. The process may be killed soon after this returns.
    std::function<void()> quit_requested;
    /// A key typed into one of the desktop's own panels, which the panel had no use for. Of the application's
    /// own keys, those meant to act over a panel, as Quit, work there; the answer says whether one took it.
    std::function<bool(const Keystroke&)> key_in_panel;
};

/// Everything that the framework needs of the system it runs on: an event loop, a clock, windows and the
/// desktop's services. It belongs to the main thread, and outlives its windows.
class Host {
public:
    using Job = MainQueue::Job;

    virtual ~Host() = default;

    /// Delivers input, jobs, timers and frames until `quit`.
    virtual void run() = 0;
    /// Makes `run` return once the current callback has; if it is not running yet, as soon as it is called.
    virtual void quit() = 0;

    /// The way to the main thread from any other.
    virtual const std::shared_ptr<MainQueue>& main_queue() const = 0;
    void post(Job job) { main_queue()->post(std::move(job)); }

    virtual Instant now() const = 0;
    /// Runs `job` from the event loop after `delay`, or a little later (see `next_wake`). Timers with equal
    /// deadlines fire in the order of starting.
    TimerId start_timer(Duration delay, Job job);
    /// Drops the timer's job, unless it has already fired.
    void cancel_timer(TimerId timer);
    /// Runs `job` from the event loop once the input that has reached the program by now has been handled.
    /// Timers and queued jobs go before input, so one that comes due in a stall fires ahead of the input that
    /// came meanwhile: a wait that input may end goes through this before it acts. A host that holds back no
    /// input runs it as a queued job.
    virtual void after_input(Job job) { post(std::move(job)); }

    /// Opens a window and shows it. `delegate` must outlive it. The first `draw_frame` comes unasked.
    virtual Result<std::unique_ptr<HostWindow>> open_window(const WindowOptions& options,
                                                            HostWindowDelegate& delegate) = 0;

    virtual Desktop& desktop() = 0;

    HostCallbacks callbacks;

protected:
    /// A timer may fire this share of its delay late, and at most `most_lateness`, so that those that fall
    /// due close together fire in one turn of the event loop.
    static constexpr int lateness_share = 20;
    static constexpr Duration most_lateness = std::chrono::milliseconds(16);

    std::optional<Instant> next_deadline() const;
    /// The latest moment that fires the earliest timer within its lateness, and with it every other timer
    /// due by then: the waits of a pause, which many owners start at one key, take one wake-up.
    std::optional<Instant> next_wake() const;
    /// Fires the earliest timer if it is due at `time`. Returns whether it was.
    bool fire_timer(Instant time);
    /// Drops all jobs and timers. Destructors call this first, as a job may own things that use the host.
    void drop_pending_work();
    /// `next_wake` has moved: a timer was started that is due before the others, or the earliest was
    /// cancelled.
    virtual void next_deadline_moved() {}

private:
    struct Pending {
        Job job;
        Duration lateness;
    };

    std::map<TimerId, Pending> timers_;
    std::uint64_t last_timer_ = 0;
};

}  // namespace quorbin
