#pragma once

#include "os/path.h"
#include "platform/window/host.h"

#include <memory>
#include <optional>
#include <string>

namespace quorbin {

/// How the desktop knows the application.
struct ApplicationName {
    std::string shown;  ///< In title bars and notifications.
    std::string id;     ///< The name of its desktop entry and icon, and the class of its windows.
};

/// Connects to the user's desktop; fails if there is none. One at a time, on the main thread.
/// While it lives, a first SIGTERM, SIGINT or SIGHUP asks the application to quit, and only a second one
/// kills it.
/// The host listens for later starts on the same display, and hands what each was asked to open to
/// `HostCallbacks::open_urls`: none for a plain start.
Result<std::unique_ptr<Host>> make_desktop_host(ApplicationName name);

/// Hands `path`, or nothing for a plain start, to the program of `name` that runs already for this user on
/// this display, and gives true once it took it. False when none runs, and this start must run itself.
bool hand_to_running(const ApplicationName& name, const std::optional<Path>& path);

}  // namespace quorbin
