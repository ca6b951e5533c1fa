/*
 * Keeps each comment thread as a file of event lines in one folder of the project. A new thread is
 * written under a temporary name and then renamed; later changes go through `append`, which adds
 * one line and rewrites nothing. Reading folds a file's lines into a thread, and a deleted thread
 * stays on disk but is withheld from callers. Writers note the files they touched in the shared
 * `Unsynced`, and nothing is forced to stable storage until `sync_written` is called. Texts of
 * anchors come from git through a cache that `read_bases` fills and `base_text` looks into.
 */
#include "core/review/store.h"

#include "core/files.h"
#include "core/git/attributes.h"
#include "core/review/bases.h"
#include "os/descriptor.h"
#include "os/files.h"
#include "os/system.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fcntl.h>

#include <algorithm>
#include <mutex>

namespace quorbin::core::review {

namespace {

constexpr std::string_view folder_name = ".quorbin/comments";
constexpr std::string_view extension = ".jsonl";
// Must exceed the time another process could need between writing its temporary file and renaming
// it, or the sweep would take the file away from under it.
constexpr std::chrono::seconds temporary_lifetime{600};
constexpr std::chrono::seconds git_time_limit{2};
/// All thread files together: past this a project's threads are not read further.
constexpr size_t threads_bytes_limit = 64 << 20;
/// Kept free in a thread's file for its deletion.
constexpr size_t room_for_deletion = 4096;

/// A thread's file, refused past the bounds that keep a crafted one from costing more than its size.
Result<std::string> read_thread_file(const Path& path) {
    auto text = os::read_file(path, Store::thread_file_limit);
    if (!text && text.error().code() == std::errc::file_too_large)
        return fail("the file is larger than {} MiB", Store::thread_file_limit >> 20);
    // Counts line feeds, so a last line without one is not counted.
    if (text && static_cast<size_t>(std::ranges::count(*text, '\n')) > Store::thread_event_limit)
        return fail("the thread has more than {} events", Store::thread_event_limit);
    return text;
}

bool deletes(const Event& event) {
    return std::holds_alternative<Event::Delete>(event.action);
}

// Applied to paths from callers and, in `read`, to those found in thread files, which may have
// come from someone else's copy.
Result<> check_file(std::string_view file) {
    if (file.empty() || file.contains('\\') || !files::is_inside(file))
        return fail("its file {} is not inside the project", file);
    return {};
}

/// Removes what a crash left behind. A young file may be another process's, still being written.
void sweep_temporaries(const Path& folder) {
    // A folder that cannot be listed counts as empty: sweeping is a courtesy and does not stop the
    // comment from being written.
    for (const auto& entry : os::list_folder(folder).value_or(std::vector<os::FolderEntry>())) {
        if (!entry.name.ends_with(files::temporary_suffix))
            continue;
        auto about = os::link_metadata(entry.path);
        if (about && about->modified < std::chrono::system_clock::now() - temporary_lifetime)
            std::ignore = os::remove_file(entry.path);
    }
}

enum class Entry { File, Folder };

/// Waits until `path`, a thread or the folder of threads, is on stable storage; one that is gone is no error.
Result<> sync_if_there(const Path& path, Entry entry) {
    // O_NOFOLLOW makes a symbolic link at the end of the path an error, and O_NONBLOCK keeps the
    // open from waiting if a named pipe stands there.
    auto opened = os::Descriptor::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!opened && opened.error().is_not_found())
        return {};
    if (!opened)
        return fail(opened.error());
    return entry == Entry::Folder ? opened->sync_names() : opened->sync();
}

}  // namespace

// What has been written but not yet synced. The mutex guards both members; the store reaches them
// through a pointer, which is why its const methods can change them.
struct Store::Unsynced {
    std::mutex mutex;
    std::vector<Path> files;
    /// Whether a thread was created since, whose name is an entry of the folder.
    bool created = false;
};

Store::Store(Path root)
    : root_(std::move(root)),
      bases_(std::make_shared<BaseCache>()),
      unsynced_(std::make_shared<Unsynced>()) {}

void Store::written(const ThreadId& id) const {
    const std::scoped_lock lock(unsynced_->mutex);
    // Several events added to one thread between two syncs need a single sync, so each path is
    // listed once.
    if (std::ranges::find(unsynced_->files, log(id)) == unsynced_->files.end())
        unsynced_->files.push_back(log(id));
}

void Store::created(const ThreadId& id) const {
    // Called before the lock is taken, since `written` locks the same mutex and a std::mutex must
    // not be locked twice by one thread.
    written(id);
    const std::scoped_lock lock(unsynced_->mutex);
    unsynced_->created = true;
}

Result<> Store::sync_written() const {
    std::vector<Path> files;
    bool new_threads = false;
    {
        // The lists are taken out under the lock and synced without it, so writers need not wait
        // for the disk. What they add meanwhile is left for the next call.
        const std::scoped_lock lock(unsynced_->mutex);
        files = std::exchange(unsynced_->files, {});
        new_threads = std::exchange(unsynced_->created, false);
    }
    for (auto file = files.begin(); file != files.end(); ++file) {
        if (auto synced = sync_if_there(*file, Entry::File); !synced) {
            const std::scoped_lock lock(unsynced_->mutex);
            // Puts back the file that failed and those after it, so that another call tries them
            // again: if b fails among a, b and c, then b and c return. The flag goes back too, as
            // the folder has not been synced yet.
            unsynced_->files.insert(unsynced_->files.end(), file, files.end());
            unsynced_->created |= new_threads;
            return with_context(std::move(synced), "cannot write comment thread {}", file->stem().string());
        }
    }
    // Syncing a new thread's file leaves its name, which the folder holds, to chance; after the file, so that
    // the name never stands for bytes that are not stored.
    if (auto synced = new_threads ? sync_if_there(folder(), Entry::Folder) : Result<>(); !synced) {
        const std::scoped_lock lock(unsynced_->mutex);
        // The files themselves are synced by now, so the folder alone is left to be tried again.
        unsynced_->created = true;
        return with_context(std::move(synced), "cannot write {}", folder_name);
    }
    return {};
}

Path Store::folder() const {
    return root_ / folder_name;
}

Path Store::log(const ThreadId& id) const {
    return folder() / fmt::format("{}{}", id.text(), extension);
}

Result<> Store::refuse_links(const Path& path) const {
    // Checks the two folders as well as the file, because O_NOFOLLOW looks at the last step of a
    // path only.
    for (const Path& step : {folder().parent_path(), folder(), path}) {
        if (os::is_link(step))
            return fail("{} is a symbolic link", step.filename());
    }
    return {};
}

Result<ThreadId> Store::open(Author by, std::string file, Anchor anchor, std::string body,
                             std::optional<std::string> suggestion) const {
    // The order matters: a bad path is refused before anything is created, and links are refused
    // before folders are made through them. Failing to set up the git attributes is logged and
    // does not stop the comment.
    TRY(with_context(check_file(file), "cannot write the comment"));
    auto usable = refuse_links(folder());
    TRY(with_context(usable ? os::create_folders(folder()) : usable, "cannot create {}", folder_name));
    sweep_temporaries(folder());
    log::if_failed(git::ensure_gitattributes(root_));
    Event::Open opening{std::move(by), std::move(file), std::move(anchor), std::move(body),
                        std::move(suggestion)};
    return with_context(create(line({os::milliseconds_since_epoch(), std::move(opening)})),
                        "cannot write the comment");
}

Result<ThreadId> Store::create(std::string_view first_line) const {
    // Written under another name first, so that no reader finds half a thread.
    auto temporary = folder() / fmt::format(".open-{}-{}{}", os::process_id(), ThreadId::generate().text(),
                                            files::temporary_suffix);
    // Set up before the write, so that a half-written file is removed as well. After a successful
    // rename the temporary name is gone and this finds nothing to remove.
    ScopeExit clean_up([&] { std::ignore = os::remove_file(temporary); });
    TRY(os::write_new_file(temporary, first_line));
    while (true) {
        auto id = ThreadId::generate();
        auto named = os::rename_new(temporary, log(id));
        if (named) {
            created(id);
            return id;
        }
        // An id that is already taken leads to another try with a fresh one; any other error would
        // come again and ends the loop.
        if (named.error().code() != std::errc::file_exists)
            return fail(named.error());
    }
}

Result<> Store::append(const ThreadId& id, Event event) const {
    auto path = log(id);
    TRY(with_context(refuse_links(path), "cannot open comment thread {}", id.text()));
    auto opened = os::Descriptor::open(path, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
    if (!opened && opened.error().is_not_found())
        return fail("there is no comment thread {}", id.text());
    auto file = TRY(with_context(std::move(opened), "cannot open comment thread {}", id.text()));
    auto text = TRY(with_context(read_thread_file(path), "cannot read comment thread {}", id.text()));

    // Decoded leniently, unlike in `read`, so that a stray byte does not keep a thread from being
    // added to or deleted.
    const auto events = events_in(utf8::decode_lossy(text));
    if (std::ranges::any_of(events, deletes))
        return fail("there is no comment thread {}", id.text());
    // Events are sorted by time when read, so a change of state from a clock that lags would sort
    // ahead of what it was meant to follow. With the latest event at 1500 and a clock at 1000, the
    // event gets 1501. Replies keep their own time.
    if (!std::holds_alternative<Event::Reply>(event.action) && !events.empty())
        event.at = std::max<Timestamp>(event.at, saturating_add(events.back().at, 1));
    // A single write, so that the lines of two writers do not mix.
    auto addition = (text.empty() || text.ends_with('\n') ? "" : "\n") + line(event);
    // What would no longer be read is refused, but for a deletion, for which there is always room left.
    const bool last = deletes(event);
    const auto line_ends =
        static_cast<size_t>(std::ranges::count(text, '\n') + std::ranges::count(addition, '\n'));
    // Other events must leave 4096 bytes and one line free. With a limit of N line feeds, they may
    // bring the file to N - 1, and a deletion may bring it to N.
    if (text.size() + addition.size() + (last ? 0 : room_for_deletion) > thread_file_limit ||
        line_ends + (last ? 0 : 1) > thread_event_limit)
        return fail("comment thread {} is full", id.text());
    TRY(with_context(file.write_all(addition), "cannot write comment thread {}", id.text()));
    written(id);
    return {};
}

Result<> Store::reply(const ThreadId& id, Author by, std::string body) const {
    return append(id, {os::milliseconds_since_epoch(), Event::Reply{std::move(by), std::move(body)}});
}

Result<> Store::set_resolved(const ThreadId& id, Author by, bool resolved) const {
    // Adds nothing if the thread is already as asked: resolving an open one compares true with
    // true and goes on, while reopening it compares true with false and returns.
    if (TRY(thread(id)).is_open() != resolved)
        return {};
    // One branch is spelled as Event::Action because the two structs have no common type for the
    // conditional to yield.
    return append(id, {os::milliseconds_since_epoch(),
                       resolved ? Event::Action(Event::Resolve{by}) : Event::Reopen{by}});
}

Result<> Store::applied(const ThreadId& id, Author by) const {
    return append(id, {os::milliseconds_since_epoch(), Event::Applied{std::move(by)}});
}

Result<> Store::reattach(const ThreadId& id, Anchor anchor) const {
    return append(id, {os::milliseconds_since_epoch(), Event::Anchor{std::move(anchor)}});
}

Result<> Store::moved(std::string_view from, std::string_view to) const {
    auto all = TRY(threads());
    // Threads that could not be read are not in this list and keep their old path. The first
    // failure ends the loop, and threads handled before it stay moved.
    for (const Thread& thread : all.threads) {
        if (auto file = files::renamed(thread.file, from, to)) {
            TRY(with_context(check_file(*file), "cannot write comment thread {}", thread.id.text()));
            TRY(append(thread.id, {os::milliseconds_since_epoch(), Event::Moved{*file}}));
        }
    }
    return {};
}

Result<> Store::remove(const ThreadId& id, Author by) const {
    // Does not go through `read`, so a thread that no line opens can still be deleted.
    return with_context(append(id, {os::milliseconds_since_epoch(), Event::Delete{std::move(by)}}),
                        "cannot delete comment thread {}", id.text());
}

// Returns deleted threads too; callers have to look at `deleted` themselves, as `thread`,
// `threads` and `follow_ranges` do.
Result<Thread> Store::read(const ThreadId& id) const {
    TRY(refuse_links(log(id)));
    auto text = TRY(read_thread_file(log(id)));
    if (!utf8::is_valid(text))
        return fail("the file is not valid UTF-8");
    auto thread = fold(id, text);
    if (!thread)
        return fail("no line opens the thread");
    TRY(check_file(thread->file));
    return std::move(*thread);
}

Result<Thread> Store::thread(const ThreadId& id) const {
    auto thread = TRY(with_context(read(id), "comment thread {} can't be read", id.text()));
    if (thread.deleted)
        return fail("there is no comment thread {}", id.text());
    return thread;
}

Result<Threads> Store::threads() const {
    Threads all;
    auto entries = os::list_folder(folder());
    // The folder is made with the first comment, so its absence means no threads rather than an
    // error.
    if (!entries && entries.error().is_not_found())
        return all;
    if (!entries)
        return fail(entries.error().context("cannot list review comments"));
    // The listing is sorted, and "." comes before every digit of an id, so the oldest threads are read first.
    size_t files = 0;
    uint64_t bytes = 0;
    for (const auto& entry : *entries) {
        auto stem = strip_suffix(entry.name, extension);
        // Hidden names and those without the extension are passed over in silence. A visible name
        // that has the extension but is no id is reported as unreadable further down.
        if (!stem || entry.name.starts_with('.') || !utf8::is_valid(entry.name))
            continue;
        auto id = ThreadId::parse(*stem);
        if (id) {
            const auto about = os::link_metadata(entry.path);
            // Counted before the file is read, and counted even if it proves deleted or
            // unreadable. With 60 MiB so far, a file of 5 MiB makes 65, which is over 64, so
            // neither it nor any later one is read.
            bytes += about ? about->size : 0;
            if (++files > thread_count_limit || bytes > threads_bytes_limit) {
                // Reported against the folder, so that the caller can tell a list cut short from a
                // complete one.
                all.unreadable.push_back(
                    {folder(), fmt::format("the project holds more than {} threads or {} MiB of them; the "
                                           "newer ones are not read",
                                           thread_count_limit, threads_bytes_limit >> 20)});
                break;
            }
        }
        auto thread = id ? read(*id) : fail("the file name is not a thread id");
        if (!thread)
            all.unreadable.push_back({entry.path, thread.error().chain()});
        else if (!thread->deleted)
            all.threads.push_back(std::move(*thread));
    }
    return all;
}

void Store::read_bases(std::span<const Anchor> anchors) const {
    // The cache calls this only if some ids are unknown to it, so git is not started for anchors
    // it has already answered.
    bases_->read(anchors, [&](auto ids) { return read_blobs(cat_file(root_), ids, git_time_limit); });
}

BaseText Store::base_text(const Anchor& anchor) const {
    return bases_->text(anchor);
}

Result<> Store::follow_ranges(std::string_view file, std::string_view text,
                              std::span<const TrackedRange> ranges) const {
    std::string base;
    // Works out the id of `text` at the first request and keeps it for the remaining ranges, so
    // the text is hashed at most once and not at all if no anchor asks.
    auto base_id = [&] {
        if (base.empty())
            base = blob_id(text);
        return base;
    };
    for (const auto& [id, range] : ranges) {
        auto thread = read(id);
        // A thread that is unreadable, deleted or now belongs to another file is skipped, and the
        // other ranges are still followed.
        if (!thread || thread->deleted || thread->file != file)
            continue;
        const Anchor& old = thread->anchor;
        // Text that has only moved is found again, and recording that would change the file at every save.
        if (!old.detached && !range.empty() && range.end <= text.size() && slice(text, range) == old.exact)
            continue;
        // A range from which no anchor can be captured leaves the old one, marked as detached. The
        // test below then records that once: a thread already detached with the same text gets no
        // further line.
        auto anchor = Anchor::capture_in(text, range, base_id).value_or(old.as_detached());
        if (anchor.exact != old.exact || anchor.detached != old.detached)
            TRY(reattach(id, std::move(anchor)));
    }
    return {};
}

}  // namespace quorbin::core::review
