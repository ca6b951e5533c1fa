#pragma once

#include "os/path.h"
#include "platform/window/app.h"

namespace quorbin::application {

/// What precedes the `App`: takes over the folders of earlier versions, starts the logs, and repairs PATH,
/// before any other thread runs; then registers the languages, whose queries compile on a worker meanwhile.
void prepare_process();

/// Sets the application up and opens its main window, on the project of `path` if there is one. After
/// `prepare_process`, or at least `register_languages`.
Result<WindowHandle> start(const std::optional<Path>& path);

/// Once the `App` is gone: writes what its windows changed in the preferences as they closed, after the
/// quit had written them. False if the preferences' disk hangs, and a thread still writes to it.
bool finish_process();

}  // namespace quorbin::application
