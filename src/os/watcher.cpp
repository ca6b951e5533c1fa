/*
 * Turns inotify events into batches of changes below one root. inotify watches single folders, not
 * trees, so the tree is walked once on the caller's thread, and a background thread then adds and
 * drops watches as folders come and go. The kernel names a folder only by its watch id, which
 * `folders_` maps back to a path. Events gather in `batch_` and reach the handler after each read.
 * A separate wakeup ends the thread.
 */
#include "os/watcher.h"

#include "os/descriptor.h"
#include "os/files.h"
#include "os/system.h"

#include <poll.h>
#include <sys/inotify.h>

#include <thread>
#include <unordered_map>

namespace quorbin::os {

namespace {

using enum WatchEvent::Kind;

constexpr uint32_t appeared = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t vanished = IN_DELETE | IN_MOVED_FROM;
constexpr uint32_t changed = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
constexpr uint32_t self_vanished = IN_DELETE_SELF | IN_MOVE_SELF;

/// The kernel merges equal events while they wait, so a short rest turns a flood of writes into a few events.
constexpr int rest_milliseconds = 10;

}  // namespace

class Watcher::State {
public:
    State(Path root, Handler handler, Filter filter, Descriptor inotify, Wakeup stopped)
        : root_(std::move(root)),
          handler_(std::move(handler)),
          filter_(std::move(filter)),
          inotify_(std::move(inotify)),
          stopped_(std::move(stopped)) {}

    // The thread waits in `poll` without a time limit and takes no stop token, so without this
    // signal the join in `thread_`'s destructor would never return.
    ~State() { stopped_.signal(); }

    Result<> start() {
        TRY(watch_tree(root_, std::nullopt));
        thread_ = std::jthread([this] { run(); });
        return {};
    }

private:
    /// Each folder is watched before it is listed: an entry made in between is then seen twice, not never.
    Result<> watch_tree(const Path& top, std::optional<WatchEvent::Kind> report_as) {
        for (std::vector<Path> pending{top}; !pending.empty();) {
            auto folder = std::move(pending.back());
            pending.pop_back();
            if (!TRY(watch(folder)))
                continue;
            for (auto& entry : list_folder(folder).value_or(std::vector<FolderEntry>())) {
                if (report_as)
                    report(*report_as, entry.path);
                if (entry.kind == FileKind::Folder)
                    pending.push_back(std::move(entry.path));
            }
        }
        return {};
    }

    /// Whether `folder` is watched now. One below the root may well be unreadable, or gone again.
    Result<bool> watch(const Path& folder) {
        bool is_root = folder == root_;
        if (!is_root && filter_ && !filter_(folder))
            return false;
        // Only the root is watched for its own removal or move, as any other folder's is reported
        // by its parent. The root may itself be a link and is followed; links below it are not.
        uint32_t mask = appeared | vanished | changed | IN_ONLYDIR | IN_EXCL_UNLINK;
        int id = inotify_add_watch(inotify_.number(), folder.c_str(),
                                   mask | (is_root ? self_vanished : IN_DONT_FOLLOW));
        // A folder that is already watched gives its old id again, so this also updates the path
        // of one that was renamed.
        if (id >= 0)
            folders_[id] = folder;
        else if (errno == ENOSPC)
            return fail("the system's limit on watched folders is reached (fs.inotify.max_user_watches)");
        else if (is_root)
            return last_error();
        return id >= 0;
    }

    // A watch stays with a folder that is moved, and would go on reporting under the old path.
    // Events still queued for the dropped ids find no entry in `folders_`, and `handle` skips
    // them. Deleted folders don't need this: the kernel drops their watches and sends IN_IGNORED.
    void forget_tree(const Path& top) {
        std::erase_if(folders_, [&](const auto& watched) {
            if (!starts_with(watched.second, top))
                return false;
            inotify_rm_watch(inotify_.number(), watched.first);
            return true;
        });
    }

    // After an overflow nobody knows which events were lost, so the tree is walked anew. Folders
    // still there get the same ids back; an id that doesn't come back belongs to a folder that is
    // gone, moved or filtered out, and its watch is removed.
    void rescan() {
        auto before = std::exchange(folders_, {});
        report(Modify, root_);
        std::ignore = watch_tree(root_, Modify);
        for (const auto& [id, folder] : before) {
            if (!folders_.contains(id))
                inotify_rm_watch(inotify_.number(), id);
        }
    }

    void report(WatchEvent::Kind kind, const Path& path) {
        WatchEvent event{kind, path};
        // Only neighbours are merged: Modify a, Modify a, Modify b, Modify a becomes three events,
        // so their order is kept.
        if (batch_.empty() || batch_.back() != event)
            batch_.push_back(std::move(event));
    }

    void handle(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW)
            return rescan();
        auto folder = folders_.find(event.wd);
        if (folder == folders_.end())
            return;
        // Events about the watched folder itself carry no name. The path is a copy, so it outlives
        // the entries erased below.
        auto path = event.len > 0 ? folder->second / event.name : folder->second;
        bool is_folder = event.mask & IN_ISDIR;
        if (event.mask & IN_IGNORED) {
            folders_.erase(folder);
        } else if (event.mask & appeared) {
            report(Create, path);
            if (is_folder)
                std::ignore = watch_tree(path, Create);
        } else if (event.mask & (vanished | self_vanished)) {
            report(Remove, path);
            if ((is_folder && event.mask & IN_MOVED_FROM) || event.mask & IN_MOVE_SELF)
                forget_tree(path);
        } else if (event.mask & changed) {
            report(Modify, path);
        }
    }

    void run() {
        name_this_thread("watcher");
        std::array<pollfd, 2> sources{{
            {.fd = stopped_.number(), .events = POLLIN},
            {.fd = inotify_.number(), .events = POLLIN},
        }};
        alignas(inotify_event) std::array<char, 64 * 1024> buffer;
        while (uninterrupted([&] { return poll(sources.data(), sources.size(), -1); }) > 0 &&
               !sources[0].revents) {
            auto size = inotify_.read(buffer).value_or(0);
            for (size_t at = 0; at < size;) {
                const auto& event = *reinterpret_cast<const inotify_event*>(&buffer[at]);
                handle(event);
                // The name is padded with zeros and `len` counts them: `a.tex` takes 16 bytes, so
                // the next event starts 32 bytes on.
                at += sizeof event + event.len;
            }
            if (!batch_.empty())
                handler_(std::exchange(batch_, {}));
            // Rests on the stop signal alone, so that new events don't cut the rest short but a
            // stop does. The loop's own `poll` then sees the signal again.
            poll(sources.data(), 1, rest_milliseconds);
        }
    }

    Path root_;
    Handler handler_;
    Filter filter_;
    Descriptor inotify_;
    Wakeup stopped_;
    // Filled before the thread starts and used only by it afterwards, so it needs no lock.
    std::unordered_map<int, Path> folders_;
    std::vector<WatchEvent> batch_;
    std::jthread thread_;  // Last, so that it has ended before the rest goes.
};

Watcher::Watcher(std::unique_ptr<State> state) : state_(std::move(state)) {}
Watcher::Watcher(Watcher&&) noexcept = default;
Watcher& Watcher::operator=(Watcher&&) noexcept = default;
Watcher::~Watcher() = default;

Result<Watcher> Watcher::start(const Path& root, Handler handler, Filter filter) {
    // Non-blocking, so that a read which finds nothing returns to `poll`, where a stop can be
    // noticed.
    auto inotify = TRY(Descriptor::adopt(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)));
    auto stopped = TRY(Wakeup::create());
    // The thread keeps a pointer to the state, which therefore lives on the heap and stays put
    // when the Watcher is moved.
    auto state = std::make_unique<State>(root, std::move(handler), std::move(filter), std::move(inotify),
                                         std::move(stopped));
    TRY(state->start());
    return Watcher(std::move(state));
}

}  // namespace quorbin::os
