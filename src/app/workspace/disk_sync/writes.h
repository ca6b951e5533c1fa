#pragma once

#include "core/disk.h"
#include "core/project/project.h"
#include "platform/task/channel.h"
#include "support/result.h"

#include <memory>
#include <string>

namespace quorbin::application::disk_sync {

using Bytes = core::Disk::Bytes;

/// How one queued write ends. A task may await it, or the main thread block on it while closing.
class Landing {
public:
    struct State;

    Landing(std::shared_ptr<State> state, Receiver<Result<>> receiver);

    Task<Result<>> wait() &&;
    /// Never needs the main thread, which may therefore call it.
    Result<> wait_blocking() const;

private:
    std::shared_ptr<State> state_;
    Receiver<Result<>> receiver_;
};

/// The one queue through which a workspace writes its open file. The writes land one after another, in the
/// order they were queued, off the main thread; none overlaps another.
class Writes {
public:
    explicit Writes(core::Project project);
    Writes(Writes&&) noexcept = default;
    Writes& operator=(Writes&&) noexcept = default;
    /// The writes that are queued still land.
    ~Writes();

    /// Queues `bytes` for the project path `path`. Never blocks. If the writer is gone, the landing fails
    /// with "the write was dropped".
    Landing write(std::string path, Bytes bytes);

private:
    struct Queue;

    std::shared_ptr<Queue> queue_;
};

}  // namespace quorbin::application::disk_sync
