#pragma once

#include "platform/host/headless/headless_desktop.h"
#include "platform/host/headless/headless_window.h"
#include "platform/window/host.h"

#include <deque>
#include <utility>

namespace quorbin {

/// A host for tests and benchmarks: no display, and a clock that moves only when it is told to.
class HeadlessHost final : public Host {
public:
    static constexpr Duration frame_interval = std::chrono::milliseconds(16);

    ~HeadlessHost() override;

    /// Ends at `quit`, or when nothing is left to happen.
    void run() override;
    void quit() override { has_quit_ = true; }
    const std::shared_ptr<MainQueue>& main_queue() const override { return queue_; }
    Instant now() const override { return now_; }
    void after_input(Job job) override { after_input_.push_back(std::move(job)); }
    /// The new window becomes the active one.
    Result<std::unique_ptr<HostWindow>> open_window(const WindowOptions& options,
                                                    HostWindowDelegate& delegate) override;
    HeadlessDesktop& desktop() override { return desktop_; }

    /// Runs the jobs, timers and frames that are due, without waiting for workers.
    void run_due();
    /// The same until the workers for short jobs have nothing left to do either, and the drop thread, whose
    /// frees of a frame's elements hand their handles back through the queue.
    void settle();
    /// Settles, but gives up after `steps` jobs, timers and frames: while other threads post without end the
    /// queue never empties. Returns whether it settled.
    bool settle_within(std::size_t steps);
    /// While any hold is on, settling does not wait for the drop thread: for a test that keeps that thread
    /// busy to see what stays alive meanwhile, which waiting would never see the end of. Each hold is
    /// released once.
    void hold_drop_thread() { ++drop_thread_holds_; }
    void release_drop_thread() { --drop_thread_holds_; }
    /// Lets `time` pass, settling at each timer and each frame of an animation on the way.
    void advance(Duration time);
    /// Makes the frames that wait for the display's next tick, as those asked for while an animation runs
    /// do, due now: as after a wait in real time while the clock stood still.
    void make_frames_due();

    /// The program stops for `time`, as under a debugger or a swapping system: the clock moves on and nothing
    /// runs. Input that comes meanwhile is `receive`d.
    void stall(Duration time) { now_ += time; }
    /// Input that has reached the program for `window` and waits to be handled. As on the desktop, it is
    /// handled after the jobs and the timers that are due.
    void receive(HeadlessWindow& window, HostEvent event);

    /// Gives the keyboard to `window`, or with null to another program.
    void set_active(HeadlessWindow* window);
    bool has_quit() const { return has_quit_; }

    /// The longest that one job, timer or frame has run since this was last set to zero, by the clock on the
    /// wall: how long input would have waited for it. For benchmarks.
    Duration longest_step{};

private:
    friend class HeadlessWindow;

    bool run_one();
    bool handle_waiting_input();
    bool run_after_input();
    std::optional<Instant> next_event() const;

    std::shared_ptr<MainQueue> queue_ = std::make_shared<MainQueue>();
    Instant now_ = Instant(std::chrono::hours(1));
    HeadlessDesktop desktop_;
    std::vector<HeadlessWindow*> windows_;
    HeadlessWindow* active_ = nullptr;
    std::deque<std::pair<HeadlessWindow*, HostEvent>> waiting_input_;
    std::deque<Job> after_input_;
    bool has_quit_ = false;
    int drop_thread_holds_ = 0;
};

}  // namespace quorbin
