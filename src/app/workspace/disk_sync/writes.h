#pragma once

#include "core/disk.h"
#include "core/project/project.h"
#include "os/files.h"
#include "os/worker_pool.h"
#include "platform/task/channel.h"
#include "support/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorbin::application::disk_sync {

using Bytes = core::Disk::Bytes;

/// How one queued write ends, in two steps: first the new file stands whole under its name, so that a reader
/// such as TeX finds it; then that name is on stable storage too, so that no power cut can bring back the old
/// file. A task may await either, or the main thread block on the second while closing.
class Landing {
public:
    struct State;

    Landing(std::shared_ptr<State> state, Receiver<Result<>> placed, Receiver<Result<>> durable);

    /// Once the file is in place, or the write has failed. Awaited at most once, before `wait`.
    Task<Result<>> placed();
    /// Once the write is durable, or has failed at any step.
    Task<Result<>> wait() &&;
    /// Like `wait`. Never needs the main thread, which may therefore call it.
    Result<> wait_blocking() const;
    /// Whether the file came to stand in place, so that the disk holds the new bytes even if a later step
    /// failed.
    bool is_placed() const;
    /// The file as the write left it, once it is in place, for as long as nothing else writes to it; none if
    /// that could not be told.
    std::optional<os::FileStamp> stamp() const;

private:
    std::shared_ptr<State> state_;
    Receiver<Result<>> placed_;
    Receiver<Result<>> durable_;
};

/// Brings the names in a folder to stable storage, as `os::sync_folder` does.
using SyncNames = std::function<Result<>(const Path& folder)>;

/// The one queue through which a workspace writes its open file. The writes land one after another, in the
/// order they were queued, off the main thread; none overlaps another, and none begins before the one before
/// it is durable. `sync_names` makes each write's new name durable once its file is in place.
class Writes {
public:
    explicit Writes(core::Project project, SyncNames sync_names = os::sync_folder);
    Writes(Writes&&) noexcept = default;
    Writes& operator=(Writes&&) noexcept = default;
    /// The writes that are queued still land.
    ~Writes();

    /// Queues `bytes` for the project path `path`. Never blocks. If the writer is gone, the landing fails
    /// with "the write was dropped". `placed`, if given, hears the first step's result on the writer's
    /// thread, before any task does. A write that the user waits for is `os::Priority::Awaited`, and is
    /// written so even when it lands in the job of a background write queued before it.
    Landing write(std::string path, Bytes bytes, std::function<void(const Result<>&)> placed = {},
                  os::Priority priority = os::Priority::Background);

private:
    struct Queue;

    std::shared_ptr<Queue> queue_;
};

}  // namespace quorbin::application::disk_sync
