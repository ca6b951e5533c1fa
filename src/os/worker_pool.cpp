#include "os/worker_pool.h"

#include "os/processor_time.h"
#include "os/system.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

/// Has the system schedule the calling thread as background work, for which a running thread is never
/// preempted as it wakes: a job woken by a key, such as the drop of the tree that the key replaced, was put
/// on the main thread's processor and took it from the main thread in the middle of that key's frame. The
/// thread keeps its share of the processors, so what it does is not put off. Any thread may lower its own
/// scheduling; one that the system refuses runs as before.
void run_as_background_work() {
    const sched_param parameters{.sched_priority = 0};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters);
}

/// Schedules `thread` of this process (0: the calling one) as `priority` asks: an awaited job runs as the
/// main thread does, where that is as ordinary or background work, and otherwise as ordinary work. Only those
/// two are traded: a thread that the user set up to run otherwise, in real time perhaps, is left so. A
/// process may give its own threads either; one that the system refuses runs as before.
void schedule(pid_t thread, Priority priority) {
    const int policy = sched_getscheduler(thread);
    if (policy != SCHED_OTHER && policy != SCHED_BATCH)
        return;
    const int wanted = priority == Priority::Awaited && sched_getscheduler(getpid()) != SCHED_BATCH
                           ? SCHED_OTHER
                           : SCHED_BATCH;
    if (policy == wanted)
        return;
    const sched_param parameters{.sched_priority = 0};
    sched_setscheduler(thread, wanted, &parameters);
}

/// Whether the job that this pool's thread runs scheduled the thread itself, which its end then undoes.
thread_local bool scheduled_by_job = false;

/// An idle thread, asleep until a job is given to it. Each has a word of its own to wait on, so that a wake
/// never waits for anything: a condition variable that all the idle threads share makes the one who notifies
/// wait, in the C library, for the threads it woke before to have left their wait, and a thread woken on a
/// busy machine may wait for a processor for milliseconds.
struct Sleeper {
    /// Set, with the pool's mutex held, by whoever takes the sleeper from the pool's list.
    std::atomic<std::uint32_t> woken{0};
    /// The sleeping thread, which an awaited job is scheduled on before it wakes: woken as background work on
    /// a busy machine, it would wait for a processor before it could change that itself.
    const pid_t thread = gettid();

    /// Until `woken` is set, or false at the deadline.
    bool sleep(Deadline deadline) {
        while (woken.load(std::memory_order_acquire) == 0) {
            timespec until{};
            if (deadline) {
                const auto since_boot = deadline->time_since_epoch();
                const auto seconds = std::chrono::floor<std::chrono::seconds>(since_boot);
                until.tv_sec = seconds.count();
                until.tv_nsec = std::chrono::nanoseconds(since_boot - seconds).count();
            }
            // Against the monotonic clock, which the steady one is; EAGAIN and EINTR look at the word again.
            if (syscall(SYS_futex, &woken, FUTEX_WAIT_BITSET_PRIVATE, 0, deadline ? &until : nullptr, nullptr,
                        FUTEX_BITSET_MATCH_ANY) != 0 &&
                errno == ETIMEDOUT)
                return woken.load(std::memory_order_acquire) != 0;
        }
        return true;
    }

    /// Once `woken` is set, and never with the pool's mutex held. The sleeper may have seen `woken` and gone
    /// by then: the call only names its word to the kernel, which wakes nobody if nobody waits on it.
    void wake() { syscall(SYS_futex, &woken, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }
};

}  // namespace

/// Shared with the threads, which are detached so that each can end by itself.
struct WorkerPool::State {
    void work();
    /// Waits for a job; false once the pool ends, or after a while without a job while it is open.
    bool wait_for_job(std::unique_lock<std::mutex>& lock);
    /// Sleeps until a job or the end wakes it, or false at the deadline.
    bool sleep(std::unique_lock<std::mutex>& lock, Deadline deadline);
    /// Takes the thread that went idle last, whose memory is the likeliest to be warm, for a wake once the
    /// mutex is let go.
    Sleeper* take_sleeper();
    bool is_idle() const { return queue.empty() && running == 0; }

    const std::string name;
    const size_t most_threads;

    std::mutex mutex;
    /// The idle threads, the last to go idle at the back.
    std::vector<Sleeper*> sleepers;
    std::condition_variable became_idle;
    struct Queued {
        Job job;
        Priority priority;
    };
    std::deque<Queued> queue;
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

Sleeper* WorkerPool::State::take_sleeper() {
    if (sleepers.empty())
        return nullptr;
    Sleeper* sleeper = sleepers.back();
    sleepers.pop_back();
    sleeper->woken.store(1, std::memory_order_release);
    return sleeper;
}

bool WorkerPool::State::sleep(std::unique_lock<std::mutex>& lock, Deadline deadline) {
    Sleeper sleeper;
    sleepers.push_back(&sleeper);
    lock.unlock();
    sleeper.sleep(deadline);
    lock.lock();
    // Still in the list at the deadline, with nobody to wake it: `woken` is only set under the mutex.
    if (sleeper.woken.load(std::memory_order_relaxed) != 0)
        return true;
    sleepers.erase(std::ranges::find(sleepers, &sleeper));
    return false;
}

bool WorkerPool::State::wait_for_job(std::unique_lock<std::mutex>& lock) {
    // A wake is given for each job, and one that another thread took first leaves the woken one to sleep
    // again.
    while (!ending && queue.empty()) {
        if (ran_since_return && !awaiting_quiet && is_idle() && !closed) {
            awaiting_quiet = true;
            // Jobs that other threads ran meanwhile put the quiet off, which counts from the last one's end;
            // one still running when it ends waits for it anew once it is done.
            bool woken = false;
            while (!woken && std::chrono::steady_clock::now() < last_ended + quiet_before_returning_memory)
                woken = sleep(lock, last_ended + quiet_before_returning_memory);
            awaiting_quiet = false;
            if (!woken && is_idle() && ran_since_return && !closed) {
                worked = {};
                ran_since_return = false;
                lock.unlock();
                return_free_memory();
                lock.lock();
            }
            continue;
        }
        if (closed)
            sleep(lock, std::nullopt);
        else if (!sleep(lock, std::chrono::steady_clock::now() + idle_thread_lifetime) && queue.empty() &&
                 !closed)
            return false;
    }
    return !queue.empty();
}

void WorkerPool::State::work() {
    name_this_thread(name);
    run_as_background_work();
    std::unique_lock lock(mutex);
    while (wait_for_job(lock)) {
        auto [job, priority] = std::move(queue.front());
        queue.pop_front();
        ++running;
        lock.unlock();
        // The thread may have been woken for an awaited job that another took first, or come to this one
        // from such a job without sleeping.
        schedule(0, priority);
        const auto started = thread_processor_time();
        job();
        job = nullptr;  // What it captured may submit jobs as it is destroyed.
        const auto took = thread_processor_time() - started;
        // What wakes it next is background work, as a rule.
        if (std::exchange(scheduled_by_job, false) || priority == Priority::Awaited)
            schedule(0, Priority::Background);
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

void schedule_this_thread(Priority priority) {
    schedule(0, priority);
    scheduled_by_job = true;
}

WorkerPool::WorkerPool(std::string name, size_t most_threads)
    : state_(new State{.name = std::move(name), .most_threads = most_threads}) {}

WorkerPool::~WorkerPool() {
    wait_until_idle();
    std::vector<Sleeper*> woken;
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
        state_->ending = true;
        while (Sleeper* sleeper = state_->take_sleeper())
            woken.push_back(sleeper);
    }
    for (Sleeper* sleeper : woken)
        sleeper->wake();
}

void WorkerPool::submit(Job job, Priority priority) {
    Sleeper* sleeper = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed)
            return;  // Destroyed outside the lock: what it captured may submit jobs as it goes.
        state_->queue.push_back({std::move(job), priority});
        sleeper = state_->take_sleeper();
        // While the mutex is held, the sleeper's thread cannot have gone on from its sleep and ended.
        if (sleeper && priority == Priority::Awaited)
            schedule(sleeper->thread, priority);
        if (!sleeper &&
            state_->threads < std::min(state_->running + state_->queue.size(), state_->most_threads)) {
            std::thread([state = state_] { state->work(); }).detach();
            ++state_->threads;
        }
    }
    // Outside the lock, so that the woken thread does not wait on it for the submitter.
    if (sleeper)
        sleeper->wake();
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
