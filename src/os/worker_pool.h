#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace quorbin::os {

/// How a pool's job is scheduled.
enum class Priority {
    /// As background work, which never takes the main thread's processor from it as it wakes.
    Background,
    /// As the main thread is, for a job that the user waits for to its end, such as a compile and the save
    /// before it: as background work, each of its wakes on a busy machine would wait for the running
    /// thread's turn on the processor to end, and so would each program that it starts until it has.
    Awaited,
};

/// Schedules the calling thread as `priority` asks, for a pool's job that does work of both kinds in turn,
/// such as a queue of writes that the user waits for only now and then. The pool's thread is scheduled as
/// its next job asks once this job ends, whatever it was left as.
void schedule_this_thread(Priority priority);

/// Threads that start jobs in the order they were submitted. A thread is only made when a job would otherwise
/// wait, and ends after a while without work. With one thread, jobs also finish in order. The threads run as
/// background work, but for the jobs submitted as awaited.
class WorkerPool {
public:
    using Job = std::move_only_function<void()>;

    WorkerPool(std::string name, size_t most_threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    /// Waits for every job that was submitted.
    ~WorkerPool();

    /// Never runs `job` inline. May be called from any thread, and from a job. An awaited job's thread is
    /// scheduled as the main thread before it is woken, and as background work again once the job is done.
    void submit(Job job, Priority priority = Priority::Background);

    /// Whether every job has run and been destroyed.
    bool is_idle() const;
    /// Blocks until `is_idle`. Not for the pool's own jobs.
    void wait_until_idle() const;
    /// When `is_idle`, takes no more jobs from then on: those submitted later are destroyed unrun, and its
    /// threads wait on until the pool is destroyed, which the exit never does. Whether it closed (or already
    /// had).
    bool close_if_idle();

private:
    struct State;

    std::shared_ptr<State> state_;
};

/// For computations and file reads that end within seconds: about one thread for each processor.
WorkerPool& short_jobs();

/// For jobs that may wait for minutes, on a child process, a lock or a slow disk. Each has a thread to
/// itself, so they hold up neither each other nor the short ones. Neither pool is waited for when the program
/// exits.
WorkerPool& blocking_jobs();

/// One thread that only lets go of what it is given, such as a syntax tree of a book: freeing millions of
/// blocks takes long enough to be seen on the main thread. Not waited for when the program exits.
WorkerPool& drop_jobs();

/// Closes each of the pools above that is idle, for the exit. Whether all were: a job that still runs may be
/// reading static objects, which the exit must then leave alone.
bool close_worker_pools();

/// Destroys `values` on the drop thread.
template <typename... Values>
void drop_in_background(Values... values) {
    drop_jobs().submit([... values = std::move(values)] {});
}

}  // namespace quorbin::os
