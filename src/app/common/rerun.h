#pragma once

#include "platform/entity/entity.h"
#include "platform/entity/model.h"
#include "platform/task/task.h"

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace quorbin::application {

/// One run at a time of work that may take longer than the pauses between the requests for it, such as
/// reading a whole book after each pause in typing. A request while a run is under way leaves that run to
/// finish and makes one more after it, which sees what changed meanwhile: a burst of requests neither cancels
/// a run that has nearly finished nor starts one each.
class Rerun {
public:
    Rerun() = default;
    Rerun(const Rerun&) = delete;
    Rerun& operator=(const Rerun&) = delete;

    /// Starts the task `run(owner)` now, or once more, in an update of `owner`, after the run under way. An
    /// empty task is no run. `run` must not cancel this.
    template <std::derived_from<Model> Owner, typename F>
    void request(Owner& owner, F run) {
        if (task_.is_pending()) {
            *again_ = true;
            return;
        }
        *again_ = false;
        Task<> first = run(owner);
        task_ = first ? runs(weak_from(&owner), std::function<Task<>(Owner&)>(std::move(run)), again_,
                             std::move(first))
                      : Task<>();
    }

    /// Drops the run under way, and the one that was to follow it.
    void cancel() {
        *again_ = false;
        task_ = {};
    }

    bool is_pending() const { return task_.is_pending(); }

private:
    template <typename Owner>
    static Task<> runs(WeakEntity<Owner> owner, std::function<Task<>(Owner&)> run,
                       std::shared_ptr<bool> again, Task<> first) {
        Task<> running = std::move(first);
        for (;;) {
            co_await std::move(running);
            if (!std::exchange(*again, false))
                co_return;
            Task<> next;
            owner.update([&](Owner& self) { next = run(self); });
            if (!next)
                co_return;
            running = std::move(next);
        }
    }

    Task<> task_;
    /// Whether a request came while the run was under way.
    std::shared_ptr<bool> again_ = std::make_shared<bool>(false);
};

}  // namespace quorbin::application
