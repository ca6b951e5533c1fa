#include "app/workspace/disk_sync/writes.h"

#include "os/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace quorbin::application::disk_sync {

namespace {

Error dropped() {
    return Error("the write was dropped");
}

}  // namespace

struct Landing::State {
    std::mutex mutex;
    std::condition_variable landed;
    std::optional<Result<>> result;
};

namespace {

/// Settles a landing exactly once: with the writer's result, or as dropped if it never got one.
class Completion {
public:
    Completion(std::shared_ptr<Landing::State> state, Sender<Result<>> sender)
        : state_(std::move(state)), sender_(std::move(sender)) {}
    Completion(Completion&&) noexcept = default;
    ~Completion() {
        if (state_)
            settle(fail(dropped()));
    }

    void settle(Result<> result) {
        {
            std::lock_guard lock(state_->mutex);
            state_->result = result;
        }
        state_->landed.notify_all();
        sender_.send(std::move(result));
        state_.reset();
    }

private:
    std::shared_ptr<Landing::State> state_;
    Sender<Result<>> sender_;
};

struct Write {
    std::string path;
    Bytes bytes;
    Completion done;
};

}  // namespace

Landing::Landing(std::shared_ptr<State> state, Receiver<Result<>> receiver)
    : state_(std::move(state)), receiver_(std::move(receiver)) {}

namespace {

Task<Result<>> landed(Receiver<Result<>> receiver) {
    auto result = co_await receiver.receive();
    co_return result ? std::move(*result) : fail(dropped());
}

}  // namespace

Task<Result<>> Landing::wait() && {
    return landed(std::move(receiver_));
}

Result<> Landing::wait_blocking() const {
    std::unique_lock lock(state_->mutex);
    state_->landed.wait(lock, [&] { return state_->result.has_value(); });
    return *state_->result;
}

/// Whoever finds the queue idle starts one job that drains it, so that exactly one write runs at a time.
struct Writes::Queue {
    explicit Queue(core::Project project) : project(std::move(project)) {}

    void drain() {
        while (true) {
            std::optional<Write> next;
            {
                std::lock_guard lock(mutex);
                if (writes.empty()) {
                    draining = false;
                    return;
                }
                next.emplace(std::move(writes.front()));
                writes.pop_front();
            }
            next->done.settle(project.write(next->path, *next->bytes));
        }
    }

    const core::Project project;
    std::mutex mutex;
    std::deque<Write> writes;
    bool draining = false;
};

Writes::Writes(core::Project project) : queue_(std::make_shared<Queue>(std::move(project))) {}

Writes::~Writes() = default;

Landing Writes::write(std::string path, Bytes bytes) {
    auto state = std::make_shared<Landing::State>();
    auto [sender, receiver] = channel<Result<>>();
    Landing landing(state, std::move(receiver));
    Write write{std::move(path), std::move(bytes), Completion(std::move(state), std::move(sender))};
    if (!queue_)
        return landing;  // `write` is dropped here, and says so.
    bool start = false;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->writes.push_back(std::move(write));
        start = !std::exchange(queue_->draining, true);
    }
    if (start)
        os::blocking_jobs().submit([queue = queue_] { queue->drain(); });
    return landing;
}

}  // namespace quorbin::application::disk_sync
