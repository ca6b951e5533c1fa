#pragma once

#include "os/local_socket.h"
#include "platform/host/desktop/desktop_host.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace quorbin::desktop {

/// Where the program of `name` that runs for this user, on this display and with these settings, hears later
/// starts: in the user's runtime folder, or else in a folder of the state folder that only the user may
/// enter, which this makes. Several machines may share a home and so that folder: there the name holds this
/// machine's too.
Result<Path> instance_socket(const ApplicationName& name);

/// Gives `urls`, none for a plain start, to the program listening at `socket`, and waits for it to take them.
/// False when no program listens there or it does not answer, so that this one must run itself.
bool hand_over(const Path& socket, const std::vector<std::string>& urls);

/// Hands `urls` to the program listening at `socket`, or, when none does, listens there for later starts.
/// Starts take turns at this under a lock on a file beside the socket, so that of several at once one listens
/// and every other hands over to it.
Start take_turn(const Path& socket, const std::vector<std::string>& urls);

/// Hears later starts at `socket`, as the desktop of other systems tells a running program what a new start
/// was asked to open. Each start's urls reach `open` on the main thread; so two programs never edit one
/// project's files side by side.
class InstanceListener {
public:
    InstanceListener(os::LocalListener socket, std::function<void(std::vector<std::string>)> open);
    ~InstanceListener();

    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

private:
    struct Peer;

    void take_arrivals();
    void read_from(Peer& peer);
    void drop(Peer& peer);

    std::function<void(std::vector<std::string>)> open_;
    os::LocalListener socket_;
    std::unique_ptr<QSocketNotifier> arrivals_;
    std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace quorbin::desktop
