#include "platform/window/main_queue.h"

namespace quorbin {

MainQueue::MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void MainQueue::post(Job job) {
    // Waking under the lock is what lets `close` promise that the host is not touched again.
    std::lock_guard lock(mutex_);
    if (closed_)
        return;
    jobs_.push_back(std::move(job));
    posted_.notify_one();
    if (jobs_.size() == 1 && wake_)
        wake_();
}

bool MainQueue::run_one() {
    std::unique_lock lock(mutex_);
    if (jobs_.empty())
        return false;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    return true;
}

bool MainQueue::wait(std::chrono::nanoseconds limit) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, limit, [this] { return !jobs_.empty(); });
}

bool MainQueue::empty() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty();
}

void MainQueue::close() {
    std::deque<Job> dropped;  // Destroyed after the lock is released, since a job's destructor may post.
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(jobs_);
}

}  // namespace quorbin
