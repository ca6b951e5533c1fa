#include "core/watch.h"

#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/disk_sync/document.h"
#include "os/files.h"
#include "os/worker_pool.h"
#include "platform/task/channel.h"
#include "platform/window/context.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::application::disk_sync {

namespace text_file = core::text_file;

namespace {

using Events = std::vector<os::WatchEvent>;

/// The answers of the question which version to keep.
constexpr size_t load_from_disk = 1;

/// The open file, as a batch found it.
struct ReadRequest {
    SharedString path;
    core::Disk disk;
};

/// Reads the open file and compares it with its record. Blocks: for a worker.
OpenRead read_open_file_now(const core::Project& project, SharedString path, const core::Disk& disk,
                            core::Disk::ReadStart start) {
    OpenRead read{.path = std::move(path), .start = start};
    if (auto resolved = project.resolve(read.path.view())) {
        // Most often the news is of our own save, which left the file as it stands: it is not read back.
        if (auto about = os::metadata(*resolved); about && about->is_file()) {
            if ((read.match = disk.match(os::FileStamp::of(*about)))) {
                read.as_written = true;
                return read;
            }
        }
        if (auto bytes = os::read_file(*resolved)) {
            read.match = disk.match(*bytes);
            read.bytes = std::move(*bytes);
        }
    }
    return read;
}

/// Reads the open file and compares it with its record, on a worker: the main thread only takes the answer,
/// which holds while the record stays as it was.
Task<OpenRead> read_open_file(core::Project project, SharedString path, core::Disk disk) {
    const core::Disk::ReadStart start = disk.start_read();
    co_return co_await in_background(
        [project = std::move(project), path = std::move(path), disk = std::move(disk), start]() mutable {
            return read_open_file_now(project, std::move(path), disk, start);
        });
}

/// Handles each burst of events as one batch, once it has passed.
Task<> follow(Reach reach, Receiver<Events> events, core::Project project) {
    while (auto batch = co_await events.receive()) {
        if (!reach([](Host& host) { host.disk_sync().batch_began(); }))
            co_return;
        co_await sleep(DiskSync::batch_delay);
        while (auto more = events.try_receive())
            batch->insert(batch->end(), std::make_move_iterator(more->begin()),
                          std::make_move_iterator(more->end()));
        std::optional<ReadRequest> open;
        std::optional<core::Disk::ReadStart> start;
        if (!reach([&](Host& host) {
                if (const Document* document = host.document()) {
                    open = ReadRequest{document->path, document->disk};
                    start = document->disk.start_read();
                }
            }))
            co_return;
        // A burst can be thousands of events, as a checkout makes: each is taken apart as paths on a worker.
        // The same worker reads the open file when the batch holds it, as our own save comes back after
        // each pause in typing: one turn of the main thread for both.
        auto [changes, read] =
            co_await in_background([root = project.root(), batch = std::move(*batch), project, open, start] {
                auto changes = core::watch::classify(root, batch);
                std::optional<OpenRead> read;
                if (open && changes.paths.contains(open->path.view()))
                    read = read_open_file_now(project, open->path, open->disk, *start);
                return std::pair(std::move(changes), std::move(read));
            });
        std::optional<ReadRequest> request;
        bool alive = reach([&](Host& host) {
            Document* document = host.document();
            // Another file opened meanwhile is read now.
            if (document && changes.paths.contains(document->path.view()) &&
                (!read || read->path != document->path))
                request = ReadRequest{document->path, document->disk};
        });
        if (!alive)
            co_return;
        if (request)
            read = co_await read_open_file(project, std::move(request->path), std::move(request->disk));
        if (!reach([&](Host& host) { host.disk_sync().react(host, std::move(read), changes); }))
            co_return;
    }
}

}  // namespace

void DiskSync::start_watching(Host& host) {
    auto [sender, receiver] = channel<Events>();
    // Watching a folder means walking all of it, which a frame cannot wait for in a large one.
    auto starting = in_blocking_pool([root = project_.root(), sender] {
        return core::watch::start(root, [sender](Events events) { sender.send(std::move(events)); });
    });
    starting_watch_ = true;
    watching_ = spawn([reach = host.reach(), starting = std::move(starting), receiver = std::move(receiver),
                       project = project_]() mutable -> Task<> {
        auto watcher = co_await std::move(starting);
        const bool started = watcher.has_value();
        const bool alive = reach([&](Host& host) {
            DiskSync& sync = host.disk_sync();
            sync.starting_watch_ = false;
            if (watcher)
                sync.watcher_.emplace(std::move(*watcher));
            else
                host.notify_user(
                    fmt::format("Not watching the project for outside changes: {}", watcher.error().chain()));
            host.watch_began();
        });
        if (alive && started)
            co_await follow(std::move(reach), std::move(receiver), std::move(project));
    });
}

void DiskSync::react(Host& host, std::optional<OpenRead> read, const core::watch::Changes& changes) {
    ++batches_settled_;
    if (changes.review)
        host.comments_changed();
    const Document* document = host.document();
    const bool touches_open_file = document && changes.paths.contains(document->path.view());
    const bool only_open_file = touches_open_file && changes.paths.size() == 1;
    const bool ours =
        own_changes_ > 0 || (batches_settled_ <= own_batches_through_ && own_change_wrote_open_file_);
    const Origin origin = ours ? Origin::Ours : Origin::Outside;
    // Our own save comes back this way, and must set nothing else off.
    if (only_open_file && reload_open_file(host, std::move(read), origin)) {
        if (changes.pdf)
            host.pdf_changed();
        if (changes.git)
            host.repository_changed();
        return;
    }
    if (changes.paths.empty()) {
        if (changes.git)
            host.repository_changed();
    } else {
        host.files_changed(changes.paths);
        if (touches_open_file && !only_open_file) {
            // NOLINTNEXTLINE(bugprone-use-after-move): the call above is only made for the open file alone.
            reload_open_file(host, std::move(read), origin);
        } else if (!document) {
            host.shown_file_changed(changes.paths);
        }
    }
    if (changes.pdf)
        host.pdf_changed();
}

bool DiskSync::reload_open_file(Host& host, std::optional<OpenRead> read, Origin origin) {
    Document* document = host.document();
    if (!document || !read || read->path != document->path)
        return false;
    if (!read->bytes && !read->as_written) {
        unreadable_ = document->path;
        host.notify_unreadable(fmt::format("{} was deleted or can't be read.", document->path));
        return false;
    }
    // The record changed while the file was read, as when our own save landed meanwhile. What the read found
    // may still be another program's change, which no later event would bring back: the file is read again.
    if (!document->disk.is_current(read->start)) {
        read_open_file_again(host, origin);
        return true;
    }
    // The file that comes back as it was is in the tree again, and may be the main document again.
    const bool came_back = unreadable_ == document->path;
    // The record is as it was when the file was read, which the answer was made on.
    const bool ours = read->as_written ? document->disk.recognize(*read->match)
                      : read->match    ? document->disk.recognize(*read->bytes, *read->match)
                                       : document->disk.recognize(*read->bytes);
    if (ours) {
        // Our own save, read back when its stamp was not known yet: its megabytes are freed off the main
        // thread.
        if (read->bytes)
            os::drop_in_background(std::move(*read->bytes));
        unreadable_.reset();
        host.file_readable();
        return !came_back;
    }
    auto decoded = text_file::decode(*read->bytes, document->encoding);
    if (!decoded) {
        unreadable_ = document->path;
        host.notify_unreadable(
            fmt::format("{} changed on disk and is no longer a text file.", document->path));
        return false;
    }
    unreadable_.reset();
    host.file_readable();
    if (!document->dirty) {
        const SharedString path = document->path;
        load_disk_version(host, std::move(*read->bytes), std::move(*decoded));
        if (origin == Origin::Outside)
            host.notify_user(fmt::format("{} changed outside Quorbin", path));
        else if (own_changes_ > 0)
            changed_meanwhile_ = path;
        return false;
    }
    ask_which_version(host, std::move(*read->bytes), std::move(*decoded));
    return false;
}

void DiskSync::ask_which_version(Host& host, std::string bytes, text_file::Decoded decoded) {
    cancel_autosave();
    const SharedString path = host.document()->path;
    // One change is often read twice, as when the watcher's batch and a read of our own come close together.
    // A second question over the first would leave one of them taking no key; the open one answers for the
    // newest read.
    const bool asking = asked_version_.has_value();
    asked_version_ = DiskVersion{.path = path, .bytes = std::move(bytes), .decoded = std::move(decoded)};
    if (asking)
        return;
    host.asking_which_version();
    Context* context = host.window().get();
    if (!context) {
        asked_version_.reset();
        return;
    }
    auto answer = context->prompt({
        .level = PromptLevel::Warning,
        .message = fmt::format("{} changed on disk", path),
        .detail = "You have unsaved edits to this file.",
        .answers = {"Keep my version", "Load the version on disk"},
        // Escape must not throw the unsaved edits away.
        .escape_answer = 0,
    });
    spawn([answer = std::move(answer), reach = host.reach()]() mutable -> Task<> {
        const auto chosen = co_await std::move(answer);
        reach([&](Host& host) {
            auto version = std::exchange(host.disk_sync().asked_version_, std::nullopt);
            Document* document = host.document();
            if (!version || !document || document->path != version->path)
                return;
            if (chosen == load_from_disk)
                return host.disk_sync().load_disk_version(host, std::move(version->bytes),
                                                          std::move(version->decoded));
            // Dismissing the question keeps the editor's text too: nothing typed is thrown away unasked.
            document->disk.keep_mine_over(std::make_shared<const std::string>(std::move(version->bytes)));
            host.edited();
        });
    }).detach();
}

void DiskSync::read_open_file_again(Host& host, Origin origin) {
    Document* document = host.document();
    if (own_changes_ > 0)
        origin = Origin::Ours;
    spawn([reading = read_open_file(project_, document->path, document->disk), reach = host.reach(),
           origin]() mutable -> Task<> {
        auto read = co_await std::move(reading);
        reach([&](Host& host) { host.disk_sync().reload_open_file(host, std::move(read), origin); });
    }).detach();
}

void DiskSync::own_change_ended(Host& host, std::span<const std::string> written) {
    if (own_changes_ > 0)
        --own_changes_;
    own_batches_through_ = batches_begun_;
    const auto wrote = [&](const SharedString& path) {
        return std::ranges::find(written, path.view()) != written.end();
    };
    const Document* document = host.document();
    // Another program may have written the open file while ours ran, and ours may not have touched it.
    own_change_wrote_open_file_ = document && wrote(document->path);
    if (auto changed = std::exchange(changed_meanwhile_, std::nullopt); changed && !wrote(*changed))
        host.notify_user(fmt::format("{} changed outside Quorbin", *changed));
    // The watcher's batch may come after this, or have been missed; the read settles the open file either
    // way, and a later batch then finds what it read.
    if (document)
        read_open_file_again(host, own_change_wrote_open_file_ ? Origin::Ours : Origin::Outside);
}

void DiskSync::load_disk_version(Host& host, std::string bytes, text_file::Decoded decoded) {
    Document* document = host.document();
    if (!document)
        return;
    document->disk = core::Disk(std::make_shared<const std::string>(std::move(bytes)));
    document->encoding = decoded.encoding;
    document->refused.reset();
    document->save_failed.reset();
    host.show_disk_text(std::move(decoded.text));
    // Showing the text is no edit of the user's.
    document = host.document();
    if (document) {
        document->dirty = false;
    }
    cancel_autosave();
    host.redraw();
}

}  // namespace quorbin::application::disk_sync
