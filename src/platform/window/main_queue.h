#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quorbin {

/// Jobs on their way to the main thread. Other threads share it, so that they may outlive the host.
class MainQueue {
public:
    using Job = std::move_only_function<void()>;

    /// `wake` is called, on the posting thread, when a job arrives in an empty queue.
    explicit MainQueue(std::function<void()> wake = {});

    /// Adds a job, from any thread. Jobs run in order, never inside this call. A closed queue drops it.
    void post(Job job);

    /// Runs the oldest job. Returns false if there was none.
    bool run_one();
    /// Blocks until there is a job, or for `limit` of real time. Returns whether there is one.
    bool wait(std::chrono::nanoseconds limit);
    bool empty() const;

    /// Drops the waiting jobs and all later ones. Once it returns, `wake` is not called again.
    void close();

private:
    /// Guards the jobs, held only to add or take one.
    mutable std::mutex mutex_;
    /// The wakes under way.
    std::atomic<int> waking_ = 0;
    std::condition_variable posted_;
    std::deque<Job> jobs_;
    std::function<void()> wake_;
    bool closed_ = false;
};

}  // namespace quorbin
