#pragma once

#include "os/path.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorbin {
class Context;
}

namespace quorbin::application {
class Workspace;
}

// Moving entries within a project, and bringing files in from outside it.
namespace quorbin::application::transfer {

/// Whether the project resolver accepts `path` and something is there.
bool project_path_exists(const Workspace& workspace, std::string_view path);

/// Moves the entry at `source` into `folder`, the project root when empty, after saving the open file. Every
/// outcome is told in the window.
void move_entry(Workspace& workspace, std::string source, std::string folder, Context& window);

/// Lets the user choose files and folders to copy into `folder`.
void upload(Workspace& workspace, std::string folder, Context& window);
/// Copies `paths`, from outside the project, into `folder`; asks first when that replaces anything.
void copy_in(Workspace& workspace, std::string folder, std::vector<Path> paths, Context& window);

}  // namespace quorbin::application::transfer
