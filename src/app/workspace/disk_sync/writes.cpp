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
    bool placed = false;
    std::optional<os::FileStamp> stamp;
};

namespace {

/// Settles a landing's two steps exactly once each, in order: with the writer's results, or as dropped for
/// whatever it never reached.
class Completion {
public:
    Completion(std::shared_ptr<Landing::State> state, Sender<Result<>> placed, Sender<Result<>> durable,
               std::function<void(const Result<>&)> heard)
        : state_(std::move(state)),
          placed_(std::move(placed)),
          durable_(std::move(durable)),
          heard_(std::move(heard)) {}
    Completion(Completion&&) noexcept = default;
    ~Completion() {
        if (state_)
            settle(fail(dropped()));
    }

    void place(Result<> result, std::optional<os::FileStamp> stamp = std::nullopt) {
        if (std::exchange(is_placed_, true))
            return;
        if (result) {
            std::lock_guard lock(state_->mutex);
            state_->placed = true;
            state_->stamp = stamp;
        }
        if (heard_)
            heard_(result);
        placed_.send(std::move(result));
    }

    /// Settles the step in place too, with the same result, if it was not.
    void settle(Result<> result) {
        place(result);
        {
            std::lock_guard lock(state_->mutex);
            state_->result = result;
        }
        state_->landed.notify_all();
        durable_.send(std::move(result));
        state_.reset();
    }

private:
    std::shared_ptr<Landing::State> state_;
    Sender<Result<>> placed_;
    Sender<Result<>> durable_;
    std::function<void(const Result<>&)> heard_;
    bool is_placed_ = false;
};

struct Write {
    std::string path;
    Bytes bytes;
    Completion done;
    os::Priority priority;
};

}  // namespace

Landing::Landing(std::shared_ptr<State> state, Receiver<Result<>> placed, Receiver<Result<>> durable)
    : state_(std::move(state)), placed_(std::move(placed)), durable_(std::move(durable)) {}

namespace {

Task<Result<>> landed(Receiver<Result<>> receiver) {
    auto result = co_await receiver.receive();
    co_return result ? std::move(*result) : fail(dropped());
}

}  // namespace

Task<Result<>> Landing::placed() {
    return landed(std::move(placed_));
}

Task<Result<>> Landing::wait() && {
    return landed(std::move(durable_));
}

bool Landing::is_placed() const {
    std::lock_guard lock(state_->mutex);
    return state_->placed;
}

std::optional<os::FileStamp> Landing::stamp() const {
    std::lock_guard lock(state_->mutex);
    return state_->stamp;
}

Result<> Landing::wait_blocking() const {
    std::unique_lock lock(state_->mutex);
    state_->landed.wait(lock, [&] { return state_->result.has_value(); });
    return *state_->result;
}

/// Whoever finds the queue idle starts one job that drains it, so that exactly one write runs at a time. The
/// job runs each write as that write asks: a save that the user waits for may find an autosave's job still
/// draining, and would otherwise reach the disk as background work.
struct Writes::Queue {
    Queue(core::Project project, SyncNames sync_names)
        : project(std::move(project)), sync_names(std::move(sync_names)) {}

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
            os::schedule_this_thread(next->priority);
            land(*next);
        }
    }

    void land(Write& write) const {
        // The stamp lets the watcher's news of this write be told for ours without reading the file back.
        auto placed = project.place(write.path, *write.bytes, core::Stamp::Yes);
        if (!placed) {
            write.done.settle(fail(placed.error()));
            return;
        }
        // The file's bytes reached the disk before its new name: from here on a power cut leaves the old
        // file or the new one, whole, and readers may go on while the name follows.
        write.done.place({}, placed->stamp);
        write.done.settle(with_context(sync_names(placed->folder), "cannot write {}", write.path));
    }

    const core::Project project;
    const SyncNames sync_names;
    std::mutex mutex;
    std::deque<Write> writes;
    bool draining = false;
};

Writes::Writes(core::Project project, SyncNames sync_names)
    : queue_(std::make_shared<Queue>(std::move(project), std::move(sync_names))) {}

Writes::~Writes() = default;

Landing Writes::write(std::string path, Bytes bytes, std::function<void(const Result<>&)> placed,
                      os::Priority priority) {
    auto state = std::make_shared<Landing::State>();
    auto [placed_sender, placed_receiver] = channel<Result<>>();
    auto [durable_sender, durable_receiver] = channel<Result<>>();
    Landing landing(state, std::move(placed_receiver), std::move(durable_receiver));
    Write write{
        std::move(path), std::move(bytes),
        Completion(std::move(state), std::move(placed_sender), std::move(durable_sender), std::move(placed)),
        priority};
    if (!queue_)
        return landing;  // `write` is dropped here, and says so.
    bool start = false;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->writes.push_back(std::move(write));
        start = !std::exchange(queue_->draining, true);
    }
    if (start)
        os::blocking_jobs().submit([queue = queue_] { queue->drain(); }, priority);
    return landing;
}

}  // namespace quorbin::application::disk_sync
