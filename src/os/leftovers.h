#pragma once

#include "os/path.h"

/// For telling what a crashed run left in a shared folder from what is in use, or someone else's.
namespace quorbin::os {

/// Whether a process has this id, whoever runs it.
bool process_exists(int id);

/// Whether `path` is a folder that this user owns. A link to one is not.
bool is_own_folder(const Path& path);

}  // namespace quorbin::os
