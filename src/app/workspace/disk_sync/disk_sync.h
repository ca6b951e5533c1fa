#pragma once

#include "app/workspace/disk_sync/host.h"
#include "app/workspace/disk_sync/writes.h"
#include "core/disk.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "os/watcher.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"
#include "support/shared_string.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace quorbin::core::watch {
struct Changes;
}

namespace quorbin::application::disk_sync {

/// The open file as read after a batch of outside changes touched it.
struct OpenRead {
    /// None if it could not be read: deleted, unreadable, or outside the project.
    std::optional<std::string> bytes;
    SharedString path;
    /// Of the document's `Disk` when the read was asked for.
    core::Disk::ReadStart start{};
    /// The bytes compared with a copy of the record, off the main thread; if none, they are compared there.
    std::optional<core::Disk::Match> match;
    /// The file showed the stamp that one of our writes left, `match`, and was not read: `bytes` are none.
    bool as_written = false;
};

/// Who changed the open file on disk: another program, or the program itself on the user's word, as a pull
/// made in the git panel does.
enum class Origin { Outside, Ours };

/// Keeps a workspace's open file and its project folder in step with the disk: every save goes through it,
/// one after another, and changes that other programs make are noticed and settled against unsaved edits.
class DiskSync {
public:
    /// Hears once whether the file stands whole under its name, on whichever thread learns it first.
    using InPlace = std::function<void(const Result<>&)>;

    static constexpr auto autosave_delay = std::chrono::milliseconds(600);
    /// How long a failed autosave waits before it tries again by itself, such as once a full disk has room.
    static constexpr auto autosave_retry_delay = std::chrono::seconds(5);
    static constexpr auto batch_delay = std::chrono::milliseconds(250);

    /// `sync_names` brings a written file's new name to stable storage.
    explicit DiskSync(core::Project project, SyncNames sync_names = os::sync_folder);

    /// The one save of the open file; every feature saves through it. It succeeds once the text is on disk,
    /// durably, also when there was nothing to write but an earlier save was still on its way.
    Task<Result<>> save(Host& host);
    /// Saves like `save`, but succeeds as soon as the file stands whole under its name, for those that only
    /// read it, such as a compile; its name may not be on stable storage yet. A failure after that is the
    /// save's, reported as any other. `heard` learns the same as the task, as soon as the writer does: a
    /// worker that waits for the file need not wait for the main thread too.
    Task<Result<>> save_in_place(Host& host, InPlace heard = {});
    /// The "Not saved" button: tries again, and explains a failure.
    void save_again(Host& host);
    /// Saves on the calling thread, for closing and quitting: it returns once the text is on disk or the save
    /// has failed.
    Result<> save_now(Host& host);
    /// Fails if writing the open file now would overwrite what another program wrote.
    Result<> refuse_outside_version(Document& document) const;

    /// After each edit: saves once the typing has paused.
    void edited(Host& host);
    void cancel_autosave() { autosave_ = Task<>::ready(); }
    /// Whether an autosave waits for its time.
    bool is_autosave_due() const { return autosave_.is_pending(); }

    /// Watches the project folder for changes by other programs until this is dropped. The watch is set up
    /// off the main thread, since that walks the whole tree: what changes before it is in place is missed.
    void start_watching(Host& host);
    /// A batch of outside changes has come, and waits out `batch_delay` for the rest of its burst.
    void batch_began() { ++batches_begun_; }
    /// What a batch of outside changes means for the workspace.
    void react(Host& host, std::optional<OpenRead> read, const core::watch::Changes& changes);
    /// Returns whether `read` showed nothing new: our own write, or a read older than what we know, which is
    /// then made again. A file that reads as it was after it could not be read is new: it is back in the
    /// project.
    bool reload_open_file(Host& host, std::optional<OpenRead> read, Origin origin = Origin::Outside);
    /// Makes the bytes on disk the open file's content, dropping the editor's unsaved edits.
    void load_disk_version(Host& host, std::string bytes, core::text_file::Decoded decoded);
    /// Reads the open file again, and takes what it finds as the watcher takes a change.
    void read_open_file_again(Host& host, Origin origin = Origin::Outside);
    /// Between these two, the program's own git command writes the work tree. Whether a change to the open
    /// file in that time was its own is known only at its end, from the files that it wrote, `written`: if
    /// the open file is among them, what it did is taken in without the card that tells of another program's
    /// change, in the batches that began before its end and in a read made at its end; if not, the card comes
    /// then. Unsaved edits are asked about either way.
    void own_change_began() { ++own_changes_; }
    void own_change_ended(Host& host, std::span<const std::string> written);

    bool is_watching() const { return watcher_.has_value(); }
    /// How many batches of outside changes have come and wait out `batch_delay`, and how many of them `react`
    /// has settled, for those who wait for the next.
    uint64_t batches_begun() const { return batches_begun_; }
    uint64_t batches_settled() const { return batches_settled_; }
    /// Whether the watch is being set up still.
    bool is_starting_watch() const { return starting_watch_; }

private:
    struct Job;
    struct Arrival;
    struct Turn;
    struct Encoded;
    struct Read;

    /// Starts a save of the open file if it has unsaved edits. Its work on workers is `priority`: a compile
    /// waits for the save before it.
    void begin_save(Host& host, os::Priority priority);
    /// The text to encode on a worker for the save `job`, if it writes the open file.
    std::optional<Encoded> to_encode(Host& host, const Job& job);
    /// `ahead` is the text encoded on a worker, which serves while the text has not changed since.
    Turn decide(Host& host, const Job& job, const Bytes& on_disk,
                const std::optional<core::Disk::Match>& match, std::optional<Encoded> ahead);
    /// The write of `bytes` stands in the file, which showed `stamp` as it was written.
    void placed(Host& host, const Job& job, const Bytes& bytes, const os::FileStamp& stamp);
    /// `placed` tells whether `bytes` came to stand in the file, also when `outcome` failed after that.
    void record(Host& host, const Job& job, const Bytes& bytes, const Result<>& outcome, bool placed);
    /// Reads the disk and encodes the text for the save `job` on a worker.
    Task<Read> start_reading(Host& host, const Job& job);
    /// `reading` is the save's read already started, or none while it waits for `predecessor`.
    static Task<Result<>> run(Reach reach, std::shared_ptr<const Job> job, SharedTask<Result<>> predecessor,
                              Sender<Result<>> placed, Task<Read> reading);
    void autosave(Host& host);
    void autosave_after(Host& host, Duration delay);
    void ask_which_version(Host& host, std::string bytes, core::text_file::Decoded decoded);

    core::Project project_;
    /// The newest save that has not finished, and its file's arrival in place.
    SharedTask<Result<>> saving_;
    SharedTask<Result<>> placing_;
    /// Who waits for the newest save's file to be in place.
    std::shared_ptr<Arrival> arrival_;
    std::optional<os::Watcher> watcher_;
    Task<> autosave_ = Task<>::ready();
    Task<> watching_ = Task<>::ready();
    /// How many saves have begun, so that only the newest clears `saving_`.
    uint64_t saves_ = 0;
    /// Whether the newest save has yet to take the text: one asked for meanwhile joins it.
    bool undecided_ = false;
    uint64_t batches_begun_ = 0;
    uint64_t batches_settled_ = 0;
    /// How many of the program's own changes are under way, the last batch that began before one ended, and
    /// whether that one wrote the open file.
    uint64_t own_changes_ = 0;
    uint64_t own_batches_through_ = 0;
    bool own_change_wrote_open_file_ = false;
    /// The open file that changed on disk while the program's own change ran, as it was named then: told of
    /// at its end, unless that change was what wrote it.
    std::optional<SharedString> changed_meanwhile_;
    bool starting_watch_ = false;
    /// The version on disk that the user is being asked about, while the question is open: the newest read
    /// of the open file that found it changed, which the answer loads or keeps the editor's text over.
    struct DiskVersion {
        SharedString path;
        std::string bytes;
        core::text_file::Decoded decoded;
    };
    std::optional<DiskVersion> asked_version_;
    /// The open file, while the last read of it found it gone or no longer text.
    std::optional<SharedString> unreadable_;
    Writes writes_;
};

}  // namespace quorbin::application::disk_sync
