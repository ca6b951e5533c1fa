#include "os/local_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

namespace quorbin::os {
namespace {

Result<sockaddr_un> address_of(const Path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = path.native();
    if (name.empty() || name.size() >= sizeof(address.sun_path))
        return fail(Error::from_errno(ENAMETOOLONG).context(fmt::format("{} cannot name a socket", path)));
    name.copy(address.sun_path, name.size());
    return address;
}

const sockaddr* generic(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

Result<Descriptor> new_socket(int flags = 0) {
    return Descriptor::adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
}

/// Whether a program accepts connections at `address`. One whose queue is full listens all the same.
bool answers(const sockaddr_un& address) {
    const auto probe = new_socket(SOCK_NONBLOCK);
    if (!probe)
        return false;
    return uninterrupted([&] { return ::connect(probe->number(), generic(address), sizeof(address)); }) ==
               0 ||
           errno == EAGAIN || errno == EINPROGRESS;
}

/// A folder of its own beside the socket that is to be, in which only this user can reach the socket while
/// its rights are set, and which goes with this object.
class Staging {
public:
    static Result<Staging> create(const Path& beside) {
        std::string folder = (beside.parent_path() / ".socket-XXXXXX").native();
        TRY(checked(::mkdtemp(folder.data()) ? 0 : -1));
        return Staging(std::move(folder));
    }

    Staging(Staging&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}
    ~Staging() {
        if (folder_.empty())
            return;
        ::unlink(socket().c_str());
        ::rmdir(folder_.c_str());
    }

    Path socket() const { return folder_ / "socket"; }

private:
    explicit Staging(Path folder) : folder_(std::move(folder)) {}

    Path folder_;
};

}  // namespace

Result<Descriptor> connect_local(const Path& path) {
    const sockaddr_un address = TRY(address_of(path));
    Descriptor socket = TRY(new_socket());
    TRY(with_context(
        checked(uninterrupted([&] { return ::connect(socket.number(), generic(address), sizeof(address)); })),
        "cannot connect to {}", path));
    return socket;
}

Result<> send_all(const Descriptor& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto sent =
            uninterrupted([&] { return ::send(socket.number(), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        TRY(checked(sent));
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

Result<uid_t> peer_user(const Descriptor& socket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    TRY(checked(::getsockopt(socket.number(), SOL_SOCKET, SO_PEERCRED, &peer, &size)));
    return peer.uid;
}

Result<LocalListener> LocalListener::listen(const Path& path) {
    const sockaddr_un address = TRY(address_of(path));
    if (answers(address))
        return fail(Error::from_errno(EADDRINUSE).context(fmt::format("a program listens at {}", path)));

    // The socket is made where nobody else can reach it, given its rights, and only then moved into place,
    // over what a program that ended left behind.
    const Staging staging = TRY(Staging::create(path));
    const sockaddr_un staged = TRY(address_of(staging.socket()));
    Descriptor socket = TRY(new_socket(SOCK_NONBLOCK));
    TRY(checked(::bind(socket.number(), generic(staged), sizeof(staged))));
    TRY(checked(::chmod(staging.socket().c_str(), S_IRUSR | S_IWUSR)));
    TRY(checked(::listen(socket.number(), SOMAXCONN)));
    TRY(with_context(checked(::rename(staging.socket().c_str(), path.c_str())), "cannot listen at {}", path));
    return LocalListener(std::move(socket), path);
}

LocalListener::LocalListener(Descriptor socket, Path path) : socket_(std::move(socket)) {
    struct stat placed{};
    if (::lstat(path.c_str(), &placed) == 0) {
        path_ = std::move(path);
        device_ = placed.st_dev;
        inode_ = placed.st_ino;
    }
}

LocalListener::LocalListener(LocalListener&& other) noexcept
    : socket_(std::move(other.socket_)),
      path_(std::exchange(other.path_, {})),
      device_(other.device_),
      inode_(other.inode_) {}

LocalListener::~LocalListener() {
    struct stat placed{};
    if (!path_.empty() && ::lstat(path_.c_str(), &placed) == 0 && placed.st_dev == device_ &&
        placed.st_ino == inode_)
        ::unlink(path_.c_str());
}

Result<std::optional<Descriptor>> LocalListener::accept() const {
    const int peer = uninterrupted(
        [&] { return ::accept4(socket_.number(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); });
    if (peer >= 0)
        return Descriptor(peer);
    // A peer that gave up before it was accepted is no failure of ours.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED)
        return std::nullopt;
    return last_error();
}

}  // namespace quorbin::os
