#pragma once

#include "core/history/version.h"
#include "os/path.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"
#include "support/result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorbin {
class Context;
}
namespace quorbin::core::history {
class Store;
}
namespace quorbin::application {
class Workspace;
}

// The project's local history as the workspace keeps it: versions recorded when the project opens, after a
// compile, after the editor writes and around changes from outside, the history view, and restoring.
namespace quorbin::application::history {

using core::history::Reason;
using core::history::VersionId;
using Paths = std::set<std::string, std::less<>>;

struct Panel;

/// A file's bytes as the editor wrote them, shared with the disk's record of that write.
using WrittenBytes = std::shared_ptr<const std::string>;

/// Changes from outside the editor, to be recorded.
struct OutsideChanges {
    Paths changed;
    /// What the editor wrote last before them, by project path.
    std::map<std::string, WrittenBytes, std::less<>> saved;
    /// Whether restores wrote all of them.
    bool restored = true;
};

/// The history of one open project. Only the main thread touches it; the store is shared with the
/// background work that reads and writes it.
struct History {
    explicit History(const Path& root);
    ~History();

    /// The history view's state, while it shows.
    std::unique_ptr<Panel> panel;
    /// When the last recording started.
    std::optional<Instant> last_recorded;
    /// A recording that a write scheduled; dropping it cancels it.
    Task<> pending;
    std::shared_ptr<const core::history::Store> store;
    /// What the editor wrote since the last recording, by project path: the files as they were just before
    /// a change from outside, which the disk no longer holds. Not copied: a book's text is megabytes.
    std::map<std::string, WrittenBytes, std::less<>> saved;
    /// The paths that restores are writing now.
    Paths restoring;
    /// Whether the last recording failed, so that a run of failures is told once.
    bool failing = false;
    /// Changes from outside that came while those before them were being recorded, to be recorded together
    /// once that ends: a busy folder changes faster than two snapshots of it are taken.
    std::optional<OutsideChanges> outside;
    bool recording_outside = false;
};

// Recording

/// Follows what the program writes and what other programs change.
void join(Workspace& workspace);
/// Records the project as it is on disk. Callers detach the task, or await it to know the version is in.
Task<> record(Workspace& workspace, Reason why);
/// Follows a write of the editor: remembers the bytes, and records an edited version at most every 300 s.
void wrote(Workspace& workspace, std::string_view path, WrittenBytes bytes);
/// Records the project as it was just before `changed` changed outside the editor, and then as it is.
void record_outside_change(Workspace& workspace, const Paths& changed);
/// Records the project with `bytes` at `path` in place of what the disk has, and waits for it: for an
/// open file that could not be saved when nobody is left to ask.
Result<> keep_unsaved(Workspace& workspace, std::string path, std::string bytes);

// The history view

/// Sets up the view's state as the main view becomes the history; `save` is the open file's save.
void open_view(Workspace& workspace, Task<Result<>> save);
/// Drops the view's state as another main view takes its place.
void close_view(Workspace& workspace);
/// Reads the versions again into the view, keeping the selected one.
void reload_versions(Workspace& workspace);
/// Selects the version at `index` of the view's list, and a file of it to compare.
void select_version(Workspace& workspace, std::size_t index);
/// Selects a file of the selected version to compare.
void select_file(Workspace& workspace, std::string path);
/// Compares the selected file of the selected version with the file on disk, again.
void refresh_diff(Workspace& workspace);
/// Asks for a label for the selected version, opening the view first if it is closed.
void label_version(Workspace& workspace, Context& window);
void add_label(Workspace& workspace, std::string label, VersionId id);

// Restoring

/// Asks whether to restore the file of the diff on screen to its text in the selected version.
void restore_file(Workspace& workspace, Context& window);
/// Writes a file back between two recordings: "restore" before, "restored" after. `write` starts the
/// write, in an update of the workspace. Nothing is written unless history holds the current text first.
using WriteStep = std::function<Task<Result<>>(Workspace&, Context&)>;
/// Whether the bytes that a file has now are kept somewhere besides history, such as in a commit. It runs on
/// a worker.
using KeptElsewhere = std::function<bool(std::string_view bytes)>;
Task<Result<>> restore_recorded(Workspace& workspace, std::string path, WriteStep write,
                                KeptElsewhere kept = nullptr);

}  // namespace quorbin::application::history
