#pragma once

#include "os/watcher.h"

#include <functional>
#include <set>
#include <span>
#include <string>

namespace quorbin::core::watch {

/// What a batch of events means for a project.
struct Changes {
    std::set<std::string, std::less<>> paths;  ///< The project paths that were created, changed or removed.
    bool pdf = false;                          ///< A PDF in the build folder changed.
    bool git = false;                          ///< The repository's HEAD, index or refs changed.
    bool review = false;                       ///< A comment thread changed.

    bool operator==(const Changes&) const = default;
};

Changes classify(const Path& root, std::span<const os::WatchEvent> events);

/// Watches those folders of a project in which a change can mean something to `classify`.
Result<os::Watcher> start(const Path& root, os::Watcher::Handler handler);

}  // namespace quorbin::core::watch
