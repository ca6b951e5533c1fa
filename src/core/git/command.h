#pragma once

#include "os/path.h"
#include "os/process.h"

#include <chrono>
#include <expected>
#include <stop_token>
#include <string>
#include <vector>

namespace quorbin::core::git {

struct Error {
    enum Kind { NoGit, Failed, TimedOut, NoRemote, Io, Cancelled };

    Kind kind;
    std::string detail;  ///< git's own words for `Failed`, the system's for `Io`.

    /// What the user is told.
    std::string message() const;
    /// Whether git failed for want of a password or a key.
    bool needs_credentials() const;
};

template <typename T = void>
using Outcome = std::expected<T, Error>;

inline constexpr std::chrono::seconds lookup_time_limit{5};
inline constexpr std::chrono::seconds local_time_limit{60};
inline constexpr std::chrono::seconds network_time_limit{180};

/// Whom git works for. A repository's configuration can name programs for git to run, and a project may come
/// with a repository made by anyone. To `Look` at it, on the program's own account, git runs none of them: no
/// hooks, no file system monitor, no signature check, no transport, not even to fetch what a partial clone
/// lacks. To `Act` for the user, in a commit, pull, push or restore, git does what it would in a terminal,
/// but for the monitor and the transport that runs a command written in a remote's address.
enum class Errand { Look, Act };

/// Settings that git takes as if they were on its command line, with names that may hold any character,
/// even the "=" that would end a name given with -c.
using Settings = std::vector<std::pair<std::string, std::string>>;

/// How git is started in `folder` for `errand`: it speaks English, takes paths literally and can prompt for
/// nothing. It goes on if we exit, because a git that is cut short may leave the index locked.
os::Command command(std::vector<std::string> arguments, const Path& folder, Errand errand = Errand::Look,
                    const Settings& settings = {});

/// Runs git as `command` starts it and gives the bytes it printed. It is killed at the limit or on a request
/// to stop.
Outcome<std::string> run(std::vector<std::string> arguments, const Path& folder,
                         std::chrono::milliseconds limit, std::stop_token stop = {},
                         Errand errand = Errand::Look, const Settings& settings = {});

/// Output as trimmed, valid UTF-8.
std::string report(std::string_view bytes);

}  // namespace quorbin::core::git
