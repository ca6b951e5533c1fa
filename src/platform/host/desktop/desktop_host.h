#pragma once

#include "platform/window/host.h"

#include <memory>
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
Result<std::unique_ptr<Host>> make_desktop_host(ApplicationName name);

}  // namespace quorbin
