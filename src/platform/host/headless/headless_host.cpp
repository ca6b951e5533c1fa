/*
 * Runs jobs, timers, input and frames one step at a time, on a clock that stands still while they
 * run. `run_one` takes a single step; `settle_within` repeats it until the queue and the worker
 * threads are idle, `advance` settles at each moment where something falls due, and `run` advances
 * from one such moment to the next. Windows put themselves into `windows_` and take themselves
 * out.
 */
#include "platform/host/headless/headless_host.h"

#include "os/worker_pool.h"

#include <algorithm>
#include <limits>

namespace quorbin {

HeadlessHost::~HeadlessHost() {
    drop_pending_work();
    after_input_.clear();
}

Result<std::unique_ptr<HostWindow>> HeadlessHost::open_window(const WindowOptions& options,
                                                              HostWindowDelegate& delegate) {
    auto window = std::make_unique<HeadlessWindow>(*this, options, delegate);
    window->activate();
    return window;
}

void HeadlessHost::set_active(HeadlessWindow* window) {
    // `activate` posts its call here, so `window` may be gone by now: the pointer is only compared
    // until the list confirms it.
    if (window == active_ || (window && std::ranges::count(windows_, window) == 0))
        return;
    // `active_` changes before either delegate hears of it, so `is_active` already gives the new
    // answer inside the callbacks.
    if (HeadlessWindow* before = std::exchange(active_, window))
        before->delegate.activation_changed(false);
    if (window)
        window->delegate.activation_changed(true);
}

bool HeadlessHost::run_one() {
    const auto start = std::chrono::steady_clock::now();
    // The order is the priority, and `||` stops at the first kind that had work. The windows are
    // copied because drawing may open or close some.
    const bool ran = queue_->run_one() || fire_timer(now_) || handle_waiting_input() ||
                     std::ranges::any_of(std::vector(windows_), &HeadlessWindow::draw_if_due) ||
                     run_after_input();
    longest_step = std::max<Duration>(longest_step, std::chrono::steady_clock::now() - start);
    return ran;
}

void HeadlessHost::receive(HeadlessWindow& window, HostEvent event) {
    waiting_input_.emplace_back(&window, std::move(event));
}

bool HeadlessHost::handle_waiting_input() {
    if (waiting_input_.empty())
        return false;
    auto [window, event] = std::move(waiting_input_.front());
    waiting_input_.pop_front();
    (void)window->delegate.handle_event(event);
    // Input is answered at once, without waiting for an animation's next frame.
    if (window->frame_due)
        window->frame_due = now_;
    return true;
}

bool HeadlessHost::run_after_input() {
    if (after_input_.empty() || !waiting_input_.empty())
        return false;
    Job job = std::move(after_input_.front());
    after_input_.pop_front();
    job();
    return true;
}

void HeadlessHost::run_due() {
    while (run_one()) {
    }
}

void HeadlessHost::settle() {
    settle_within(std::numeric_limits<std::size_t>::max());
}

bool HeadlessHost::settle_within(std::size_t steps) {
    do {
        for (; run_one(); --steps) {
            // The last allowed step counts as giving up: with `steps` at 3, two steps can settle
            // but a third returns false.
            if (steps <= 1)
                return false;
        }
        os::short_jobs().wait_until_idle();
        // What a frame frees there hands its handles back through the queue.
        if (drop_thread_holds_ == 0)
            os::drop_jobs().wait_until_idle();
    } while (!queue_->empty());
    return true;
}

std::optional<Instant> HeadlessHost::next_event() const {
    auto next = next_deadline();
    for (const HeadlessWindow* window : windows_) {
        if (window->frame_due && (!next || *window->frame_due < *next))
            next = window->frame_due;
    }
    return next;
}

void HeadlessHost::advance(Duration time) {
    const Instant end = now_ + time;
    for (settle(); now_ < end; settle()) {
        // With frames 16 ms apart, advancing by 40 ms stops at 16, 32 and 40.
        now_ = std::min(next_event().value_or(end), end);
        // So that an animation can be looked at exactly when the time is up.
        for (HeadlessWindow* window : windows_) {
            if (window->frame_due)
                window->frame_due = std::min(*window->frame_due, end);
        }
    }
}

void HeadlessHost::make_frames_due() {
    for (HeadlessWindow* window : windows_) {
        if (window->frame_due)
            window->frame_due = std::min(*window->frame_due, now_);
    }
}

void HeadlessHost::run() {
    for (settle(); !has_quit_ && next_event();)
        advance(*next_event() - now_);
}

}  // namespace quorbin
