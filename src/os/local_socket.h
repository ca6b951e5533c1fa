#pragma once

#include "os/descriptor.h"
#include "os/path.h"
#include "support/result.h"

#include <sys/types.h>

#include <optional>
#include <string_view>

// Stream sockets of the Unix domain, through which programs of one machine talk.

namespace quorbin::os {

/// Connects to the socket at `path`, blocking.
Result<Descriptor> connect_local(const Path& path);

/// Writes all of `bytes` to a connected socket. A peer that has gone is a failure (EPIPE), never the signal
/// that would end this program.
Result<> send_all(const Descriptor& socket, std::string_view bytes);

/// The user that the process at the other end of a connected socket runs as, as the system saw it connect.
Result<uid_t> peer_user(const Descriptor& socket);

/// Listens at a path, for this user alone: the socket has the rights 0600 from the moment it appears. Its
/// file is removed with this object, unless another has taken its place by then.
class LocalListener {
public:
    /// Whatever lies at `path` and answers no connection, such as the socket of a program that ended without
    /// removing it, is replaced. While a program listens there, this fails with EADDRINUSE.
    static Result<LocalListener> listen(const Path& path);

    LocalListener(LocalListener&& other) noexcept;
    LocalListener& operator=(LocalListener&&) = delete;
    ~LocalListener();

    /// Readable when a connection waits.
    int number() const { return socket_.number(); }
    /// The next connection that waits, which does not block; none when none waits.
    Result<std::optional<Descriptor>> accept() const;

private:
    LocalListener(Descriptor socket, Path path);

    Descriptor socket_;
    Path path_;  // Empty once it is not ours to remove.
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace quorbin::os
