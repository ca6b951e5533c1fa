#pragma once

#include "os/path.h"
#include "os/process.h"

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

namespace quorbin::core::git {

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
/// to stop. Its errors say what the user is told: a git that is not installed is a `NoProgram`, and one that
/// refused is a `ProgramFailed` in its own words; one stopped keeps the code of a cancel or a time-out.
Result<std::string> run(std::vector<std::string> arguments, const Path& folder,
                        std::chrono::milliseconds limit, std::stop_token stop = {},
                        Errand errand = Errand::Look, const Settings& settings = {});

/// Runs git as `run` does, and gives what it printed on each of its outputs, for a command such as a push
/// that says all it has to say on its error output.
Result<os::Output> run_printing(std::vector<std::string> arguments, const Path& folder,
                                std::chrono::milliseconds limit, std::stop_token stop = {},
                                Errand errand = Errand::Look, const Settings& settings = {});

/// Output as trimmed, valid UTF-8.
std::string report(std::string_view bytes);

/// Whether git failed for want of a password or a key.
bool needs_credentials(const Error& error);

}  // namespace quorbin::core::git
