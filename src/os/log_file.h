#pragma once

#include "os/path.h"
#include "support/result.h"

#include <mutex>

namespace quorbin::os {

/// A file that lines are added to, from any thread. Before it would outgrow `cap` it is moved aside, from
/// "a.log" to "a.old.log". It is open only during an append, so it may be deleted at any time.
class CappedFile {
public:
    static constexpr std::uint64_t cap = 1 << 20;

    explicit CappedFile(Path path) : path_(std::move(path)) {}

    Result<> append(std::string_view bytes);

private:
    const Path path_;
    std::mutex lock_;
};

/// From now on a panic or a fatal signal adds a backtrace to `file`, which is capped in the same way, before
/// it ends the process as it would have.
void record_crashes_in(const Path& file);

}  // namespace quorbin::os
