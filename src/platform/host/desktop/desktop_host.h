#pragma once

#include "os/local_socket.h"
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

/// How a start goes on: it ends once the program that runs already took its request, and otherwise runs,
/// hearing the starts that follow.
struct Start {
    /// The program of this user on this display took what this start was asked to open.
    bool handed = false;
    /// Where this program hears later starts, for `make_desktop_host`; none where it cannot listen.
    std::optional<os::LocalListener> later_starts;
};

/// Connects to the user's desktop; fails if there is none. One at a time, on the main thread.
/// While it lives, a first SIGTERM, SIGINT or SIGHUP asks the application to quit, and only a second one
/// kills it.
/// Given `later_starts`, the host hears each later start there, and hands what it was asked to open to
/// `HostCallbacks::open_urls`: none for a plain start.
Result<std::unique_ptr<Host>> make_desktop_host(ApplicationName name,
                                                std::optional<os::LocalListener> later_starts = std::nullopt);

/// Hands `path`, or nothing for a plain start, to the program of `name` that runs already for this user on
/// this display. When none runs, this start is to run, and listens already where later starts look for it.
/// Starts take turns at this, so that of two at once one runs and the other hands over to it.
Start hand_to_running(const ApplicationName& name, const std::optional<Path>& path);

}  // namespace quorbin
