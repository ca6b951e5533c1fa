#pragma once

#include "core/history/version.h"
#include "platform/task/task.h"
#include "support/result.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quorbin {
class Context;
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

/// A file's bytes as the editor wrote them, shared with the disk's record of that write.
using WrittenBytes = std::shared_ptr<const std::string>;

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
