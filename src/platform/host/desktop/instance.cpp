#include "platform/host/desktop/instance.h"

#include "os/file_lock.h"
#include "os/files.h"
#include "os/system.h"
#include "os/user.h"
#include "support/hash.h"
#include "support/log.h"
#include "support/strings.h"

#include <QSocketNotifier>
#include <QUrl>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace quorbin::desktop {
namespace {

/// A start names one path; this bounds what a peer can make the program hold.
constexpr std::size_t longest_message = 64 * 1024;
/// A program that takes longer to answer is taken to be stuck, and the new start runs by itself.
constexpr int answer_patience_ms = 3000;
/// A start waits this long for those before it to hand over or to listen, each of which may wait for an
/// answer.
constexpr std::chrono::milliseconds turn_patience{10'000};
constexpr char taken = '\n';

std::string environment(const char* name) {
    return os::environment_variable(name).value_or("");
}

/// The urls come one a line, and an empty line ends them. None until the message is whole.
std::optional<std::vector<std::string>> urls_in(std::string_view message) {
    const std::size_t end = message.starts_with('\n') ? 0 : message.find("\n\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> urls;
    for (const auto& line : split(message.substr(0, end), '\n')) {
        if (!line.empty())
            urls.emplace_back(line);
    }
    return urls;
}

/// Where no private runtime folder exists the socket lies in a shared one: only this user's programs may
/// hand each other paths.
bool of_this_user(const os::Descriptor& peer) {
    const auto user = os::peer_user(peer);
    return user && *user == getuid();
}

/// Exclusive among the starts that look for a program at `socket`, while it is held.
Result<os::FileLock> wait_for_turn(const Path& socket) {
    const Path file = Path(socket).replace_extension(".lock");
    os::FileLock lock = TRY(with_context(os::FileLock::open(file), "cannot open {}", file));
    if (!TRY(lock.try_lock_for(turn_patience)))
        return fail("another start has held {} for too long", file);
    return lock;
}

}  // namespace

Result<Path> instance_socket(const ApplicationName& name) {
    // Programs on other displays, or with other settings folders (as tests start them), are others' to run.
    const std::string key = environment("DISPLAY") + '\n' + environment("XDG_CONFIG_HOME");
    const auto file = [&](std::string_view parts) {
        return fmt::format("{}-{}-{:016x}.socket", name.id, getuid(), sip_hash_string(parts));
    };
    if (const auto runtime = os::runtime_folder(); runtime && os::is_folder(*runtime))
        return *runtime / file(key);
    // Where no session made a runtime folder, the state folder holds one of our own, shut to others.
    const auto state = os::logs_folder();
    if (!state)
        return fail("there is neither a runtime folder nor a home to listen in");
    const Path folder = *state / os::application_folder_name / "instance";
    TRY(with_context(os::create_folders(folder.parent_path()), "cannot make {}", folder.parent_path()));
    if (auto made = os::create_folder(folder, S_IRWXU);
        !made && made.error().code() != std::errc::file_exists)
        return fail(made.error().context(fmt::format("cannot make {}", folder)));
    // A home shared by several machines holds this folder for all of them, and each has its own display :0.
    return folder / file(key + '\n' + os::host_name());
}

bool hand_over(const Path& socket, const std::vector<std::string>& urls) {
    const auto peer = os::connect_local(socket);
    if (!peer || !of_this_user(*peer))
        return false;
    std::string message;
    for (const std::string& url : urls)
        message += url + '\n';
    if (!os::send_all(*peer, message + '\n'))
        return false;
    pollfd waiting{.fd = peer->number(), .events = POLLIN, .revents = 0};
    if (::poll(&waiting, 1, answer_patience_ms) != 1)
        return false;
    char answer = 0;
    const auto read = peer->read({&answer, 1});
    return read && *read == 1 && answer == taken;
}

struct InstanceListener::Peer {
    os::Descriptor socket;
    std::unique_ptr<QSocketNotifier> readable;
    std::string message;
};

Start take_turn(const Path& socket, const std::vector<std::string>& urls) {
    // Without it two starts at once could both find nobody listening, and the later one's socket would take
    // the place of the earlier one's, which no start would reach again.
    const auto turn = wait_for_turn(socket);
    if (!turn)
        log::warn("starting without waiting for other starts: {}", turn.error().chain());
    if (hand_over(socket, urls))
        return {.handed = true};
    auto listening = os::LocalListener::listen(socket);
    if (!listening) {
        log::warn("later starts cannot reach this program: {}", listening.error().chain());
        return {};
    }
    return {.later_starts = std::move(*listening)};
}

InstanceListener::InstanceListener(os::LocalListener socket,
                                   std::function<void(std::vector<std::string>)> open)
    : open_(std::move(open)),
      socket_(std::move(socket)),
      arrivals_(std::make_unique<QSocketNotifier>(socket_.number(), QSocketNotifier::Read)) {
    QObject::connect(arrivals_.get(), &QSocketNotifier::activated, arrivals_.get(),
                     [this] { take_arrivals(); });
}

InstanceListener::~InstanceListener() = default;

void InstanceListener::take_arrivals() {
    while (true) {
        auto accepted = socket_.accept();
        if (!accepted) {
            // It would be woken for the same connection at once, again and again.
            log::warn("later starts cannot reach this program: {}", accepted.error().chain());
            arrivals_->setEnabled(false);
            return;
        }
        if (!*accepted)
            return;
        if (!of_this_user(**accepted))
            continue;
        Peer& peer = *peers_.emplace_back(std::make_unique<Peer>(Peer{.socket = std::move(**accepted)}));
        peer.readable = std::make_unique<QSocketNotifier>(peer.socket.number(), QSocketNotifier::Read);
        QObject::connect(peer.readable.get(), &QSocketNotifier::activated, peer.readable.get(),
                         [this, &peer] { read_from(peer); });
    }
}

void InstanceListener::read_from(Peer& peer) {
    std::array<char, 4096> chunk{};
    while (true) {
        const auto count = peer.socket.read(chunk);
        if (!count && count.error().code() == std::errc::resource_unavailable_try_again)
            return;
        if (!count || *count == 0)
            return drop(peer);
        peer.message.append(chunk.data(), *count);
        if (peer.message.size() > longest_message)
            return drop(peer);
        if (auto urls = urls_in(peer.message)) {
            // A start that gave up waiting has gone, and only the answer is lost.
            std::ignore = os::send_all(peer.socket, {&taken, 1});
            drop(peer);
            return open_(std::move(*urls));
        }
    }
}

void InstanceListener::drop(Peer& peer) {
    // This comes from the notifier's own signal, during which it must not be deleted.
    peer.readable->setEnabled(false);
    peer.readable.release()->deleteLater();
    std::erase_if(peers_, [&](const std::unique_ptr<Peer>& held) { return held.get() == &peer; });
}

}  // namespace quorbin::desktop

namespace quorbin {

Start hand_to_running(const ApplicationName& name, const std::optional<Path>& path) {
    std::vector<std::string> urls;
    if (path) {
        std::error_code error;
        const auto absolute = std::filesystem::absolute(*path, error);
        if (error)
            return {};
        urls.push_back(
            QUrl::fromLocalFile(QString::fromStdString(absolute.string())).toEncoded().toStdString());
    }
    const auto socket = desktop::instance_socket(name);
    if (!socket) {
        log::warn("later starts cannot reach this program: {}", socket.error().chain());
        return {};
    }
    return desktop::take_turn(*socket, urls);
}

}  // namespace quorbin
