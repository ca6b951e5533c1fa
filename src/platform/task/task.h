#pragma once

#include "os/worker_pool.h"
#include "platform/task/clock.h"

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quorbin {

template <typename T = void>
class Task;
class MainQueue;

namespace detail {

struct TaskState;

/// Resumes one suspension of one task, from the main thread's queue. Any thread may use it; it does nothing
/// once the task has been cancelled or has moved on.
class Waker {
public:
    /// For the suspension that the running task is entering.
    static Waker current();
    void wake() const;

private:
    std::weak_ptr<TaskState> task_;
    std::shared_ptr<MainQueue> queue_;
    std::uint64_t suspension_ = 0;
};

struct TaskState : std::enable_shared_from_this<TaskState> {
    std::coroutine_handle<> coroutine;  // Null for a job, a ready task and a finished one.
    std::shared_ptr<void> captures;     // Of the lambda that the coroutine is the body of.
    std::stop_source stop{std::nostopstate};
    std::vector<Waker> waiters;
    std::uint64_t suspension = 0;
    bool running = false;
    bool cancelled = false;
    bool finished = false;

    void start(std::coroutine_handle<> body);
    void resume();
    void finish();
    void cancel();
    void detach();
};

template <typename T>
struct TaskStateOf : TaskState {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
};

template <typename T>
struct PromiseBase {
    TaskStateOf<T>* state;

    Task<T> get_return_object();
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    [[noreturn]] void unhandled_exception() const noexcept { std::terminate(); }
};

template <typename T>
struct Promise : PromiseBase<T> {
    void return_value(T value) { this->state->value.emplace(std::move(value)); }
};

template <>
struct Promise<void> : PromiseBase<void> {
    void return_void() const {}
};

}  // namespace detail

/// A coroutine on the main thread (or a job on a worker), and the handle that owns it. May be empty.
///
/// Calling a coroutine queues it: it never runs inline, so it must take its arguments by value, and reach
/// entities through weak handles rather than `this`. Dropping the handle cancels it and runs the destructors
/// of its locals, even if what it waits for has already arrived. A task that drops its own handle runs on to
/// its next suspension.
template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using value_type = T;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskStateOf<T>> state) : state_(std::move(state)) {}
    Task(Task&&) noexcept = default;
    Task& operator=(Task&& other) noexcept {
        Task replaced = std::move(other);
        std::swap(state_, replaced.state_);
        return *this;
    }
    ~Task() {
        if (state_)
            state_->cancel();
    }

    /// A task that has already finished, with the value made of `args`.
    template <typename... Args>
    static Task ready(Args&&... args) {
        auto state = std::make_shared<detail::TaskStateOf<T>>();
        state->value.emplace(std::forward<Args>(args)...);
        state->finished = true;
        return Task(std::move(state));
    }

    explicit operator bool() const { return state_ != nullptr; }
    bool is_pending() const { return state_ && !state_->finished; }
    bool is_ready() const { return state_ && state_->finished; }

    /// The result of a task that `is_ready`. It can be taken once.
    T take() {
        if constexpr (!std::is_void_v<T>)
            return std::move(*state_->value);
    }

    void cancel() { *this = Task(); }

    /// Lets the task run on without an owner, until it ends or the application does.
    void detach() {
        if (auto state = std::move(state_))
            state->detach();
    }

    /// The awaiting task takes this one over, so that cancelling it cancels both.
    auto operator co_await() && {
        struct Awaiter {
            Task task;
            bool await_ready() const { return !task.is_pending(); }
            void await_suspend(std::coroutine_handle<>) {
                task.state_->waiters.push_back(detail::Waker::current());
            }
            T await_resume() { return task.take(); }
        };
        return Awaiter{std::move(*this)};
    }

    detail::TaskStateOf<T>& state() const { return *state_; }

private:
    std::shared_ptr<detail::TaskStateOf<T>> state_;
};

template <typename T>
Task<T> detail::PromiseBase<T>::get_return_object() {
    auto owner = std::make_shared<TaskStateOf<T>>();
    state = owner.get();
    state->start(std::coroutine_handle<Promise<T>>::from_promise(static_cast<Promise<T>&>(*this)));
    return Task<T>(std::move(owner));
}

/// A task with several owners, each of which may await a copy of its result. The last to go cancels it.
template <typename T = void>
class SharedTask {
public:
    SharedTask() = default;
    SharedTask(Task<T> task) : task_(std::make_shared<Task<T>>(std::move(task))) {}

    explicit operator bool() const { return task_ != nullptr; }
    bool is_pending() const { return task_ && task_->is_pending(); }
    bool is_ready() const { return task_ && task_->is_ready(); }
    /// The result of a task that `is_ready`.
    const auto& result() const { return *task_->state().value; }

    auto operator co_await() const {
        struct Awaiter {
            SharedTask shared;
            bool await_ready() const { return !shared.is_pending(); }
            void await_suspend(std::coroutine_handle<>) {
                shared.task_->state().waiters.push_back(detail::Waker::current());
            }
            T await_resume() {
                if constexpr (!std::is_void_v<T>)
                    return shared.result();
            }
        };
        return Awaiter{*this};
    }

private:
    std::shared_ptr<Task<T>> task_;
};

/// Starts a coroutine lambda and keeps its captures alive for as long as it runs:
/// `task_ = spawn([panel = weak_from(this)] -> Task<> { ... });`
template <typename F>
auto spawn(F body) {
    auto captures = std::make_shared<F>(std::move(body));
    auto task = (*captures)();
    if (task.is_pending()) {
        // A lambda that only returns another spawned task must not displace that one's captures.
        auto& kept = task.state().captures;
        kept = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(std::move(captures),
                                                                                         kept);
    }
    return task;
}

class [[nodiscard]] Sleep {
public:
    explicit Sleep(Instant deadline) : deadline_(deadline) {}
    Sleep(const Sleep&) = delete;
    ~Sleep();

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<>);
    void await_resume() const {}

private:
    Instant deadline_;
    std::uint64_t timer_ = 0;
};

/// `co_await sleep(200ms)`. It always suspends, so a zero delay lets input and drawing have their turn.
template <typename Rep, typename Period>
Sleep sleep(std::chrono::duration<Rep, Period> delay) {
    return Sleep(now() + std::chrono::ceil<Duration>(delay));
}

/// `co_await input_handled()`: goes on once the input that has reached the program by now has been handled,
/// so that a press which came while the program stalled is heard before a pause that it ends runs out.
class [[nodiscard]] InputHandled {
public:
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<>);
    void await_resume() const {}
};

inline InputHandled input_handled() {
    return {};
}

/// Calls `f` after `delay`. Storing the task in a slot makes a debounce timer: a new one cancels the old.
Task<> after(Duration delay, std::move_only_function<void()> f);

namespace detail {

enum class Pool { Short, Blocking };

/// Runs `work` on a worker unless the task is cancelled first. The call it returns runs on the main thread.
using Job = std::move_only_function<std::move_only_function<void(TaskState&)>(std::stop_token)>;
void start_job(Pool pool, os::Priority priority, TaskState& task, Job work);

template <typename F>
auto run_job(F& work, std::stop_token stop) {
    if constexpr (std::invocable<F&, std::stop_token>)
        return work(std::move(stop));
    else
        return work();
}

template <typename F>
auto job_task(Pool pool, os::Priority priority, F work) {
    using T = decltype(run_job(work, {}));
    auto state = std::make_shared<TaskStateOf<T>>();
    start_job(
        pool, priority, *state,
        [work = std::move(work)](std::stop_token stop) mutable -> std::move_only_function<void(TaskState&)> {
            if constexpr (std::is_void_v<T>) {
                run_job(work, std::move(stop));
                return [](TaskState&) {};
            } else {
                // Emptied as it is delivered: the spent delivery is let go of later, with others, and a
                // result that is copied rather than moved would live on in it with all that it holds.
                return [value = std::optional<T>(run_job(work, std::move(stop)))](TaskState& task) mutable {
                    static_cast<TaskStateOf<T>&>(task).value.emplace(std::move(*value));
                    value.reset();
                };
            }
        });
    return Task<T>(std::move(state));
}

}  // namespace detail

namespace detail {
void free_off_main_thread(std::move_only_function<void()> held);
}

/// Frees `values` on the drop thread, for what is costly to free but was made and used on the main thread,
/// such as a frame's elements. The entity handles, handlers and subscriptions among them are not let go of
/// there, whose counts are the main thread's: they come back to it once the rest is freed. Main thread only.
template <typename... Values>
void free_off_main_thread(Values... values) {
    detail::free_off_main_thread([... values = std::move(values)] {});
}

/// Starts `work()` or `work(stop_token)` on a worker now, and gives a task of its result. Dropping the task
/// skips the work if it has not begun, and otherwise requests the stop. `work` is destroyed on the worker: it
/// must own what it uses, and must not hold an `Entity`, a `Handler` or a `Task`. It runs as background work
/// unless the user waits for it to its end (`os::Priority::Awaited`).
template <typename F>
auto in_background(F work, os::Priority priority = os::Priority::Background) {
    return detail::job_task(detail::Pool::Short, priority, std::move(work));
}

/// `in_background` for work that may wait for long (child processes, locks, big copies) rather than compute.
template <typename F>
auto in_blocking_pool(F work, os::Priority priority = os::Priority::Background) {
    return detail::job_task(detail::Pool::Blocking, priority, std::move(work));
}

}  // namespace quorbin
