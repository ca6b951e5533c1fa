#pragma once

#include "os/path.h"
#include "platform/window/context.h"

namespace quorbin::application {

/// Shows `path` selected in the file manager. If it is missing, or the file manager could not show it, the
/// window that asked says so in a notification, and the log has why.
void reveal(const Path& path, Context& context);

}  // namespace quorbin::application
