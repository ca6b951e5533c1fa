#pragma once

#include "core/projects/folder_copy.h"
#include "os/path.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>

/// Renaming, moving and trashing whole projects. All block, and their errors' chains are meant for the user.
namespace quorbin::core::projects {

/// Gives the folder's new path. Nothing is ever replaced.
Result<Path> rename_folder(const Path& folder, std::string_view typed_name);

struct Moved {
    Path path;
    std::optional<std::string> warning;  ///< If some of the old folder could not be removed.
};

/// Moves `project` into the folder `into`. To another volume it is copied, and only removed once the copy has
/// been verified; a failure leaves it whole where it was. After a cancel the error `os::is_cancelled`.
Result<Moved> move_project(const Path& project, const Path& into, MoveProgress& progress);

/// Works for any file or folder.
Result<> move_to_trash(const Path& path);

}  // namespace quorbin::core::projects
