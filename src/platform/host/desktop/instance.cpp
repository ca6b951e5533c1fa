#include "platform/host/desktop/instance.h"

#include "os/descriptor.h"
#include "os/system.h"
#include "support/hash.h"
#include "support/log.h"
#include "support/strings.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

namespace quorbin::desktop {
namespace {

/// A start names one path; this bounds what a peer can make the program hold.
constexpr qint64 longest_message = 64 * 1024;
/// A program that takes longer to answer is taken to be stuck, and the new start runs by itself.
constexpr int answer_patience_ms = 3000;
constexpr char taken = '\n';
/// The urls come one a line, and an empty line ends them.
constexpr const char* end_of_message = "\n";

std::string environment(const char* name) {
    return os::environment_variable(name).value_or("");
}

std::vector<std::string> urls_of(const QByteArray& message) {
    std::vector<std::string> urls;
    for (const auto& line : split(std::string_view(message.constData(), message.size()), '\n')) {
        if (!line.empty())
            urls.emplace_back(line);
    }
    return urls;
}

}  // namespace

std::string instance_socket(const ApplicationName& name) {
    // Programs on other displays, or with other settings folders (as tests start them), are others' to run.
    const std::string key = environment("DISPLAY") + '\n' + environment("XDG_CONFIG_HOME");
    const std::string file = fmt::format("{}-{}-{:016x}.socket", name.id, getuid(), sip_hash_string(key));
    std::error_code error;
    if (const std::string runtime = environment("XDG_RUNTIME_DIR");
        !runtime.empty() && std::filesystem::is_directory(runtime, error))
        return (std::filesystem::path(runtime) / file).string();
    return (std::filesystem::temp_directory_path(error) / file).string();
}

bool hand_over(const std::string& socket, const std::vector<std::string>& urls) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.size() >= sizeof(address.sun_path))
        return false;
    socket.copy(address.sun_path, socket.size());
    auto peer = os::Descriptor::adopt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!peer || ::connect(peer->number(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    // Where no private runtime folder exists the socket lies in a shared one, and another user's program
    // could listen at its name: the path goes only to a program of this user's.
    ucred listener{};
    socklen_t size = sizeof(listener);
    if (::getsockopt(peer->number(), SOL_SOCKET, SO_PEERCRED, &listener, &size) != 0 ||
        listener.uid != getuid())
        return false;
    std::string message;
    for (const std::string& url : urls)
        message += url + '\n';
    if (!peer->write_all(message + end_of_message))
        return false;
    pollfd waiting{.fd = peer->number(), .events = POLLIN, .revents = 0};
    if (::poll(&waiting, 1, answer_patience_ms) != 1)
        return false;
    char answer = 0;
    const auto read = peer->read({&answer, 1});
    return read && *read == 1 && answer == taken;
}

InstanceListener::InstanceListener(const std::string& socket,
                                   std::function<void(std::vector<std::string>)> open)
    : server_(std::make_unique<QLocalServer>()) {
    // Only this user may hand the program paths to open.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(socket);
    if (!server_->listen(name)) {
        // What a program that ended without cleaning up left behind.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            log::warn("later starts cannot reach this program: {}", server_->errorString().toStdString());
            return;
        }
    }
    QObject::connect(
        server_.get(), &QLocalServer::newConnection, server_.get(), [this, open = std::move(open)] {
            while (QLocalSocket* peer = server_->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                auto message = std::make_shared<QByteArray>();
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, message, open] {
                    message->append(peer->readAll());
                    if (message->size() > longest_message)
                        return peer->abort();
                    if (*message != end_of_message && !message->endsWith(QByteArray("\n") + end_of_message))
                        return;
                    peer->write(&taken, 1);
                    peer->flush();
                    peer->disconnectFromServer();
                    open(urls_of(*message));
                });
            }
        });
}

InstanceListener::~InstanceListener() = default;

}  // namespace quorbin::desktop

namespace quorbin {

bool hand_to_running(const ApplicationName& name, const std::optional<Path>& path) {
    std::vector<std::string> urls;
    if (path) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(*path, error);
        if (error)
            return false;
        urls.push_back(
            QUrl::fromLocalFile(QString::fromStdString(absolute.string())).toEncoded().toStdString());
    }
    return desktop::hand_over(desktop::instance_socket(name), urls);
}

}  // namespace quorbin
