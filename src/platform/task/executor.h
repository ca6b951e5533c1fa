#pragma once

#include <cstddef>
#include <memory>
#include <unordered_set>

namespace quorbin {

class Host;

namespace detail {
struct TaskState;
}

/// Runs tasks and timers on a host's event loop. There is one at a time, which the `App` owns.
class Executor {
public:
    explicit Executor(Host& host);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    void cancel_detached_tasks();
    /// Waits until the drop thread has freed what `free_off_main_thread` gave it, and lets go of the handles
    /// that came back from it: for the end, once nothing is drawn any more and the main queue may no longer
    /// run.
    void let_go_of_what_was_freed();

private:
    friend struct detail::TaskState;

    std::unordered_set<std::shared_ptr<detail::TaskState>> detached_;
};

}  // namespace quorbin
