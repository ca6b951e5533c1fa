#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace quorbin::test {

/// Holds a job on another thread back until the test lets it through, as a typesetter that has not answered
/// yet.
struct Gate {
    std::mutex mutex;
    std::condition_variable_any opened;
    bool open = false;

    /// Whether it opened, rather than the job being cancelled.
    bool wait(std::stop_token stop) {
        std::unique_lock lock(mutex);
        return opened.wait(lock, std::move(stop), [&] { return open; });
    }
    void let_through() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

}  // namespace quorbin::test
