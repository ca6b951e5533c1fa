#include "platform/task/task.h"

#include "os/worker_pool.h"
#include "platform/entity/handed_back.h"
#include "platform/task/executor.h"
#include "platform/window/host.h"
#include "support/verify.h"

#include <condition_variable>
#include <mutex>

namespace quorbin {

namespace {

Executor* current_executor = nullptr;
Host* current_host = nullptr;
detail::TaskState* running_task = nullptr;

Host& host() {
    if (!current_host)
        panic("tasks need a running application");
    return *current_host;
}

/// How many spent deliveries of jobs the main thread gathers before it hands them to the drop thread.
constexpr size_t spent_batch = 32;

/// A job's delivery, spent or never taken, was made on the worker that ran the job, with its result in it:
/// freed on the main thread, its blocks would wait on that worker's allocator for as long as the worker held
/// it. A result that no task took goes at once; a spent one, an empty shell, with others, so that the main
/// thread hands over one job for many.
void let_go_on_drop_thread(std::move_only_function<void(detail::TaskState&)> delivery, bool taken) {
    thread_local std::vector<std::move_only_function<void(detail::TaskState&)>> spent;
    spent.push_back(std::move(delivery));
    if (!taken || spent.size() >= spent_batch)
        os::drop_in_background(std::exchange(spent, {}));
}

}  // namespace

Executor::Executor(Host& host) {
    VERIFY(!current_executor);
    current_executor = this;
    current_host = &host;
}

Executor::~Executor() {
    cancel_detached_tasks();
    current_executor = nullptr;
    current_host = nullptr;
}

void Executor::cancel_detached_tasks() {
    // The destructors that a cancellation runs may detach further tasks.
    while (!detached_.empty())
        detached_.extract(detached_.begin()).value()->cancel();
}

Instant now() {
    return current_host ? current_host->now() : std::chrono::steady_clock::now();
}

namespace detail {

Waker Waker::current() {
    VERIFY(running_task);
    Waker waker;
    waker.task_ = running_task->weak_from_this();
    waker.queue_ = host().main_queue();
    waker.suspension_ = running_task->suspension;
    return waker;
}

void Waker::wake() const {
    queue_->post([weak = task_, suspension = suspension_] {
        if (auto task = weak.lock(); task && task->suspension == suspension)
            task->resume();
    });
}

void TaskState::start(std::coroutine_handle<> body) {
    coroutine = body;
    host().post([weak = weak_from_this()] {
        if (auto task = weak.lock())
            task->resume();
    });
}

void TaskState::resume() {
    if (!coroutine)
        return;
    ++suspension;
    running = true;
    auto* outer = std::exchange(running_task, this);
    coroutine.resume();
    running_task = outer;
    running = false;
    if (coroutine.done()) {
        std::exchange(coroutine, nullptr).destroy();
        captures.reset();
        finish();
    } else if (cancelled) {
        cancel();
    }
}

void TaskState::finish() {
    finished = true;
    for (const auto& waiter : std::exchange(waiters, {}))
        waiter.wake();
    current_executor->detached_.erase(shared_from_this());
}

void TaskState::cancel() {
    cancelled = true;
    if (finished || running)
        return;
    stop.request_stop();
    if (coroutine)
        std::exchange(coroutine, nullptr).destroy();
    captures.reset();
}

void TaskState::detach() {
    if (!finished)
        current_executor->detached_.insert(shared_from_this());
}

void start_job(Pool pool, os::Priority priority, TaskState& task, Job work) {
    task.stop = std::stop_source();
    auto job = [work = std::move(work), stop = task.stop.get_token(), weak = task.weak_from_this(),
                queue = host().main_queue()]() mutable {
        if (stop.stop_requested())
            return;
        // What the work captured, a lock perhaps, is let go before anybody hears that it is done.
        auto deliver = std::exchange(work, nullptr)(stop);
        // A cancelled task takes nothing, so its result is let go here and not on the main thread.
        if (stop.stop_requested())
            return;
        queue->post([weak = std::move(weak), deliver = std::move(deliver)]() mutable {
            auto task = weak.lock();
            const bool taken = task && !task->cancelled;
            if (taken) {
                deliver(*task);
                task->finish();
            }
            let_go_on_drop_thread(std::move(deliver), taken);
        });
    };
    (pool == Pool::Short ? os::short_jobs() : os::blocking_jobs()).submit(std::move(job), priority);
}

namespace {

/// What the drop thread hands back to the main thread. It is kept here rather than in the jobs of the main
/// queue, which a quitting program no longer runs and which a closed queue drops: the handles would never be
/// let go of. A job of the queue only brings the main thread round to them.
struct HandBacks {
    std::mutex mutex;
    std::condition_variable freed;
    /// Given to the drop thread and not yet freed there.
    std::size_t freeing = 0;
    std::vector<HandedBack> handed;
};

/// Never destroyed: the drop thread may still be freeing a frame when the program exits at once.
HandBacks& hand_backs() {
    static auto* backs = new HandBacks();
    return *backs;
}

/// Counts one free as under way for as long as its job lives, whether the job runs or a closed pool drops it.
class Freeing {
public:
    Freeing() {
        std::lock_guard lock(hand_backs().mutex);
        ++hand_backs().freeing;
    }
    Freeing(Freeing&& other) noexcept : counted_(std::exchange(other.counted_, false)) {}
    Freeing(const Freeing&) = delete;
    Freeing& operator=(const Freeing&) = delete;
    ~Freeing() {
        if (!counted_)
            return;
        HandBacks& backs = hand_backs();
        {
            std::lock_guard lock(backs.mutex);
            --backs.freeing;
        }
        backs.freed.notify_all();
    }

private:
    bool counted_ = true;
};

void let_go_of_handed_back() {
    std::vector<HandedBack> handed;
    {
        std::lock_guard lock(hand_backs().mutex);
        handed.swap(hand_backs().handed);
    }
    for (HandedBack& back : handed)
        let_go(back);
}

}  // namespace

void free_off_main_thread(std::move_only_function<void()> held) {
    if (!current_host)
        return;
    os::drop_jobs().submit(
        [held = std::move(held), queue = current_host->main_queue(), freeing = Freeing()]() mutable {
            HandedBack back;
            handed_back = &back;
            held = nullptr;
            handed_back = nullptr;
            if (back.empty())
                return;
            {
                std::lock_guard lock(hand_backs().mutex);
                hand_backs().handed.push_back(std::move(back));
            }
            queue->post(let_go_of_handed_back);
        });
}

}  // namespace detail

void Executor::let_go_of_what_was_freed() {
    detail::HandBacks& backs = detail::hand_backs();
    {
        std::unique_lock lock(backs.mutex);
        backs.freed.wait(lock, [&] { return backs.freeing == 0; });
    }
    detail::let_go_of_handed_back();
}

void Sleep::await_suspend(std::coroutine_handle<>) {
    TimerId timer =
        host().start_timer(deadline_ - now(), [waker = detail::Waker::current()] { waker.wake(); });
    deadline_ = timer.deadline;
    timer_ = timer.serial;
}

void InputHandled::await_suspend(std::coroutine_handle<>) {
    host().after_input([waker = detail::Waker::current()] { waker.wake(); });
}

Sleep::~Sleep() {
    if (timer_ && current_host)
        current_host->cancel_timer({deadline_, timer_});
}

Task<> after(Duration delay, std::move_only_function<void()> f) {
    // The delay counts from this call, not from when the task first runs.
    return [](Instant deadline, std::move_only_function<void()> f) -> Task<> {
        co_await Sleep(deadline);
        f();
    }(now() + delay, std::move(f));
}

}  // namespace quorbin
