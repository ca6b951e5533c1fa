#pragma once

#include "os/descriptor.h"
#include "os/process.h"

#include <array>
#include <optional>

/// The system calls beneath os/process.h.
namespace quorbin::os::detail {

/// What a new process gets as its standard input, output and error. -1 stands for the null device.
using StandardStreams = std::array<int, 3>;

inline constexpr int new_session = -1;

/// Starts `command` in the process group `group`, and returns its process id.
Result<int> spawn_process(const Command& command, StandardStreams streams, int group);

/// A process that leads a new group and does nothing but kill that group when this process is gone.
struct Sentinel {
    int process = 0;  ///< Its id, which is the group's too.
    /// Our end of a pipe that only we hold: the sentinel acts when it closes, as it does when we die. The
    /// caller kills and reaps the sentinel before closing it when the group needs no more watching.
    Descriptor tether;
};

/// A sentinel that was started and has yet to say that it watches its group. Its group may be given to other
/// processes meanwhile, so that they need not wait for a shell to start.
struct LaunchedSentinel {
    Sentinel sentinel;
    /// The reading end of the pipe on which it answers.
    Descriptor ready;
    Path shell;

    /// Fails unless the sentinel answered that it can signal its group, within a few seconds. It may have
    /// ended then, or still run: the caller kills the group and reaps the sentinel.
    Result<> await() const;
};

/// Starts `shell` as the sentinel of a new group, without waiting for it to answer.
Result<LaunchedSentinel> launch_sentinel(const Path& shell = "/bin/sh");
/// Fails unless `shell` runs, and can signal the group, within a few seconds.
Result<Sentinel> start_sentinel(const Path& shell = "/bin/sh");

/// A descriptor that becomes readable when the process exits; a closed one where the kernel offers none.
Descriptor watch_exit(int process);

/// How often to look for an exit that cannot be watched.
inline constexpr int exit_poll_milliseconds = 10;

/// Waits for a child of ours to end, and frees its id.
Result<ExitStatus> reap(int process);
/// Like `reap`, but gives none for a child that still runs.
Result<std::optional<ExitStatus>> try_reap(int process);

}  // namespace quorbin::os::detail
