#include "os/worker_pool.h"

#include "os/processor_time.h"
#include "os/system.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorbin::os {

namespace {

constexpr std::chrono::seconds idle_thread_lifetime{30};
constexpr size_t most_blocking_threads = 512;
/// Once a pool's jobs have used this much processor time since it last did, it gives the system back the
/// memory that they freed when no job waits for it. What a book's analyses make and free, such as syntax
/// trees and the pages of formula pictures, would otherwise stay with the program as some eighty megabytes
/// that the allocator keeps for the threads that freed them. Only the processor time counts: a job that
/// mostly waits, as the typesetting of one formula waits for TeX, frees little, and counted by the clock
/// each such job would trim the whole heap, the main thread's included, whose next frames then fault its
/// pages back in one at a time.
constexpr std::chrono::milliseconds work_before_returning_memory{200};
/// A pool that has stayed idle this long gives back what its jobs freed since it last did, however little
/// work that was: a paper's analyses stay under the processor time above, and what they free, spread over the
/// workers' heaps between the blocks that they keep, stayed with the program for as long as it ran. A pause
/// this long is one in the typing, so no key waits on the trim nor faults its pages back in.
constexpr std::chrono::seconds quiet_before_returning_memory{2};

}  // namespace

/// Shared with the threads, which are detached so that each can end by itself.
struct WorkerPool::State {
    void work();
    /// Waits for a job; false once the pool ends, or after a while without a job while it is open.
    bool wait_for_job(std::unique_lock<std::mutex>& lock);
    bool is_idle() const { return queue.empty() && running == 0; }

    const std::string name;
    const size_t most_threads;

    std::mutex mutex;
    std::condition_variable work_arrived;
    std::condition_variable became_idle;
    std::deque<Job> queue;
    size_t threads = 0;
    size_t running = 0;
    /// Whether the pool takes no more jobs.
    bool closed = false;
    /// Whether the threads are to end. A pool closed for the exit keeps them waiting instead: one that ended
    /// while the exit ran would be forgotten by the leak checker before the C library freed what the thread
    /// held, such as the text of a failed library lookup, which the checker then reports as lost.
    bool ending = false;
    /// The processor time that jobs used since the pool last returned free memory.
    std::chrono::nanoseconds worked{};
    /// Whether jobs ran since the pool last returned free memory.
    bool ran_since_return = false;
    /// When the last job ended, from which the quiet that returns memory counts.
    std::chrono::steady_clock::time_point last_ended;
    /// Whether an idle thread waits for the quiet that returns it, which one is enough for.
    bool awaiting_quiet = false;
};

bool WorkerPool::State::wait_for_job(std::unique_lock<std::mutex>& lock) {
    const auto arrived = [&] { return ending || !queue.empty(); };
    if (ran_since_return && !awaiting_quiet && is_idle() && !closed) {
        awaiting_quiet = true;
        // Jobs that other threads ran meanwhile put the quiet off, which counts from the last one's end; one
        // still running when it ends waits for it anew once it is done.
        bool woken = false;
        while (!woken && std::chrono::steady_clock::now() < last_ended + quiet_before_returning_memory)
            woken = work_arrived.wait_until(lock, last_ended + quiet_before_returning_memory, arrived);
        awaiting_quiet = false;
        if (woken)
            return !queue.empty();
        if (is_idle() && ran_since_return && !closed) {
            worked = {};
            ran_since_return = false;
            lock.unlock();
            return_free_memory();
            lock.lock();
        }
    }
    if (closed)
        work_arrived.wait(lock, arrived);
    else
        work_arrived.wait_for(lock, idle_thread_lifetime, arrived);
    return !queue.empty();
}

void WorkerPool::State::work() {
    name_this_thread(name);
    std::unique_lock lock(mutex);
    while (wait_for_job(lock)) {
        Job job = std::move(queue.front());
        queue.pop_front();
        ++running;
        lock.unlock();
        const auto started = thread_processor_time();
        job();
        job = nullptr;  // What it captured may submit jobs as it is destroyed.
        const auto took = thread_processor_time() - started;
        lock.lock();
        --running;
        worked += took;
        ran_since_return = true;
        last_ended = std::chrono::steady_clock::now();
        // Not only once all is idle: a pool of blocking jobs may always have one that waits.
        if (queue.empty() && worked >= work_before_returning_memory) {
            worked = {};
            ran_since_return = false;
            lock.unlock();
            return_free_memory();
            lock.lock();
        }
        if (is_idle())
            became_idle.notify_all();
    }
    --threads;
}

WorkerPool::WorkerPool(std::string name, size_t most_threads)
    : state_(new State{.name = std::move(name), .most_threads = most_threads}) {}

WorkerPool::~WorkerPool() {
    wait_until_idle();
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->ending = true;
    state_->work_arrived.notify_all();
}

void WorkerPool::submit(Job job) {
    std::unique_lock lock(state_->mutex);
    if (state_->closed) {
        // What it captured may submit jobs as it is destroyed.
        lock.unlock();
        return;
    }
    state_->queue.push_back(std::move(job));
    if (state_->threads < std::min(state_->running + state_->queue.size(), state_->most_threads)) {
        std::thread([state = state_] { state->work(); }).detach();
        ++state_->threads;
    }
    state_->work_arrived.notify_one();
}

bool WorkerPool::is_idle() const {
    std::lock_guard lock(state_->mutex);
    return state_->is_idle();
}

void WorkerPool::wait_until_idle() const {
    std::unique_lock lock(state_->mutex);
    state_->became_idle.wait(lock, [&] { return state_->is_idle(); });
}

bool WorkerPool::close_if_idle() {
    std::lock_guard lock(state_->mutex);
    if (!state_->is_idle())
        return false;
    state_->closed = true;
    return true;
}

WorkerPool& short_jobs() {
    static auto* pool = new WorkerPool("worker", std::max(2u, std::thread::hardware_concurrency()));
    return *pool;
}

WorkerPool& blocking_jobs() {
    static auto* pool = new WorkerPool("blocking", most_blocking_threads);
    return *pool;
}

WorkerPool& drop_jobs() {
    static auto* pool = new WorkerPool("drop", 1);
    return *pool;
}

bool close_worker_pools() {
    // Every one, so that none starts a job while the exit runs.
    bool all = short_jobs().close_if_idle();
    all = blocking_jobs().close_if_idle() && all;
    return drop_jobs().close_if_idle() && all;
}

}  // namespace quorbin::os
