#pragma once

#include "os/path.h"
#include "support/result.h"

namespace quorbin::os {

/// Moves a file, a folder or a link (not its target) to the desktop's trash, from where the user can put it
/// back. Where its file system has no usable trash, this fails: nothing is ever deleted.
Result<> move_to_trash(const Path& path);

}  // namespace quorbin::os
