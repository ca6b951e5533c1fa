#pragma once

#include "core/review/thread.h"
#include "os/path.h"

#include <memory>
#include <span>

namespace quorbin::core::review {

class BaseCache;

struct Unreadable {
    Path path;
    std::string message;
};

struct Threads {
    std::vector<Thread> threads;  ///< Sorted by id.
    std::vector<Unreadable> unreadable;
};

/// Where edits have taken a thread's text. An empty range means that it is gone.
struct TrackedRange {
    ThreadId id;
    Range range;
};

/// The review threads of a project, each a file of events in .quorbin/comments. A deleted thread keeps its
/// file, which ends with the deletion, so that git can merge it with a reply written elsewhere meanwhile.
/// Every call blocks and may be made on any thread; copies share their base texts. The files come from other
/// people, so no symbolic link among them is followed. A write returns once its bytes are in the file, before
/// they are on stable storage: `sync_written`, which copies share too, waits for that, so that it can be left
/// to a worker.
class Store {
public:
    /// The files come from other people. A thread past these bounds, or a project past its number of threads,
    /// is listed as unreadable: a real one stays far below them.
    static constexpr size_t thread_file_limit = 4 << 20;
    static constexpr size_t thread_event_limit = 10'000;
    static constexpr size_t thread_count_limit = 5'000;

    /// Touches no file.
    explicit Store(Path root);

    /// The thread's file.
    Path log(const ThreadId& id) const;

    /// Starts a thread on `file`, a project path, and tells git how to merge it.
    Result<ThreadId> open(Author by, std::string file, Anchor anchor, std::string body,
                          std::optional<std::string> suggestion = std::nullopt) const;
    /// Anything but a reply is dated after all that the file holds, so it takes effect even if our clock is
    /// slow.
    Result<> append(const ThreadId& id, Event event) const;
    Result<> reply(const ThreadId& id, Author by, std::string body) const;
    /// Writes nothing if the thread is in that state already.
    Result<> set_resolved(const ThreadId& id, Author by, bool resolved) const;
    /// Records that the suggestion was put into the document.
    Result<> applied(const ThreadId& id, Author by) const;
    Result<> reattach(const ThreadId& id, Anchor anchor) const;
    /// Takes the threads along after a file or a folder was moved. It stops at the first error.
    Result<> moved(std::string_view from, std::string_view to) const;
    /// Marks the thread deleted; nothing can be added to it afterwards.
    Result<> remove(const ThreadId& id, Author by) const;

    /// Fails for a deleted thread, as for one that never was.
    Result<Thread> thread(const ThreadId& id) const;
    /// A file that cannot be read costs only its own thread. Deleted threads are left out.
    Result<Threads> threads() const;

    /// Asks git, for at most two seconds, for the texts that these anchors were captured from.
    void read_bases(std::span<const Anchor> anchors) const;
    /// What `read_bases` found, for `Anchor::place_from`.
    BaseText base_text(const Anchor& anchor) const;

    /// After `file` was saved as `text`, writes a new anchor for each thread whose own text changed, was lost
    /// or came back. Threads of other files and unreadable ones are passed over.
    Result<> follow_ranges(std::string_view file, std::string_view text,
                           std::span<const TrackedRange> ranges) const;

    /// Waits until every thread written since the last call is on stable storage, and the names of new ones
    /// with it. A thread deleted meanwhile is passed over; one that fails is waited for again by the next
    /// call.
    Result<> sync_written() const;

private:
    struct Unsynced;

    Path folder() const;
    /// Fails if `path`, which is the folder or a file in it, is a link or is reached through one.
    Result<> refuse_links(const Path& path) const;
    Result<Thread> read(const ThreadId& id) const;
    Result<ThreadId> create(std::string_view first_line) const;
    void written(const ThreadId& id) const;
    void created(const ThreadId& id) const;

    Path root_;
    std::shared_ptr<BaseCache> bases_;
    std::shared_ptr<Unsynced> unsynced_;
};

}  // namespace quorbin::core::review
