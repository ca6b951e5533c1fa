#pragma once

#include "os/descriptor.h"
#include "os/path.h"
#include "support/result.h"

#include <chrono>
#include <stop_token>

namespace quorbin::os {

/// An exclusive advisory lock on a file. It excludes every other `FileLock` on that file, in this process or
/// another, and is released with this object or when the process dies.
class FileLock {
public:
    enum class IfMissing { Create, Fail };

    /// Opens the file, neither locking nor changing it.
    static Result<FileLock> open(const Path& path, IfMissing if_missing = IfMissing::Create);

    FileLock(FileLock&&) = default;
    ~FileLock();

    /// Whether the lock was free, and so is ours now.
    Result<bool> try_lock();
    /// Waits for as long as it takes, or fails with `os::cancelled()`.
    Result<> lock(std::stop_token stop = {});
    /// Waits at most `patience`; whether the lock is ours.
    Result<bool> try_lock_for(std::chrono::milliseconds patience);

private:
    explicit FileLock(Descriptor file) : file_(std::move(file)) {}

    Descriptor file_;
};

}  // namespace quorbin::os
