#pragma once

#include "os/path.h"

#include <optional>
#include <span>
#include <string>

namespace quorbin::core {

/// A project to open, and perhaps a file of it to show.
struct OpenRequest {
    /// A file leads to the project that holds it. Anything else is taken for a folder as it stands, even if
    /// it does not exist. Reads the disk.
    static OpenRequest for_path(const Path& path);

    Path folder;
    std::optional<std::string> file;  ///< A project path.

    bool operator==(const OpenRequest&) const = default;
};

namespace open_request {

/// Whether `folder` is the root or the user's home, which must not be opened as a project.
bool too_broad(const Path& folder);

/// The path of the first URL that names a local file.
std::optional<Path> first_file(std::span<const std::string> urls);

}  // namespace open_request

}  // namespace quorbin::core
