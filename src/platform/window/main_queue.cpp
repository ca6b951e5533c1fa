#include "platform/window/main_queue.h"

namespace quorbin {

MainQueue::MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void MainQueue::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return;
        jobs_.push_back(std::move(job));
        posted_.notify_one();
        if (jobs_.size() != 1 || !wake_)
            return;
        waking_.fetch_add(1);
    }
    // The wake is a call into the host, which may wait on locks of its own: made under a lock, a poster held
    // up in it, or waiting for a processor, would hold up the main thread taking or posting a job. Counted
    // instead, so that `close` can wait for the wakes under way and promise that the host is not touched
    // again.
    wake_();
    if (waking_.fetch_sub(1) == 1)
        waking_.notify_all();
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
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(jobs_);
    }
    // No wake starts once the queue is closed.
    for (int under_way = waking_.load(); under_way != 0; under_way = waking_.load())
        waking_.wait(under_way);
}

}  // namespace quorbin
