#include "platform/host/headless/headless_host.h"

#include "os/worker_pool.h"

#include <algorithm>

namespace quorbin {

HeadlessHost::~HeadlessHost() {
    drop_pending_work();
}

Result<std::unique_ptr<HostWindow>> HeadlessHost::open_window(const WindowOptions& options,
                                                              HostWindowDelegate& delegate) {
    auto window = std::make_unique<HeadlessWindow>(*this, options, delegate);
    window->activate();
    return window;
}

void HeadlessHost::set_active(HeadlessWindow* window) {
    if (window == active_ || (window && std::ranges::count(windows_, window) == 0))
        return;
    if (HeadlessWindow* before = std::exchange(active_, window))
        before->delegate.activation_changed(false);
    if (window)
        window->delegate.activation_changed(true);
}

bool HeadlessHost::run_one() {
    const auto start = std::chrono::steady_clock::now();
    const bool ran = queue_->run_one() || fire_timer(now_) ||
                     std::ranges::any_of(std::vector(windows_), &HeadlessWindow::draw_if_due);
    longest_step = std::max<Duration>(longest_step, std::chrono::steady_clock::now() - start);
    return ran;
}

void HeadlessHost::run_due() {
    while (run_one()) {
    }
}

void HeadlessHost::settle() {
    do {
        run_due();
        os::short_jobs().wait_until_idle();
    } while (!queue_->empty());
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
