#pragma once

#include "os/path.h"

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

/// Runs git in `folder` and gives the bytes it printed. It speaks English, takes paths literally and can
/// prompt for nothing. It is killed at the limit or on a request to stop, but not when we exit.
Outcome<std::string> run(std::vector<std::string> arguments, const Path& folder,
                         std::chrono::milliseconds limit, std::stop_token stop = {});

/// Output as trimmed, valid UTF-8.
std::string report(std::string_view bytes);

}  // namespace quorbin::core::git
