#pragma once

#include "os/path.h"
#include "platform/window/app.h"

namespace quorbin::application {

/// What precedes the `App` and every thread: takes over the folders of earlier versions, starts the logs, and
/// repairs PATH.
void prepare_process();

/// Sets the application up and opens its main window, on the project of `path` if there is one.
Result<WindowHandle> start(const std::optional<Path>& path);

}  // namespace quorbin::application
