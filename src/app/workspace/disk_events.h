#pragma once

#include "core/disk.h"
#include "support/shared_string.h"

#include <functional>
#include <set>
#include <string>

// What the workspace emits on itself as its files meet the disk: the program's own writes, and what the watch
// finds that other programs did. A feature subscribes to those it follows in its `join`.
namespace quorbin::application {

/// Emitted when bytes that the program wrote have landed at the project path `path`. `open_file` says that
/// they are the open file's text, saved.
struct Written {
    SharedString path;
    core::Disk::Bytes bytes;
    bool open_file = false;
};

/// Emitted when the open file's text has been replaced by the version on disk, which drops its undo history.
struct Reloaded {};

/// Emitted when the watch for changes by other programs is in place, or failed to be: a read of the project's
/// files from then on misses none.
struct WatchBegan {};

/// Emitted when other programs have created, changed or removed the project files at `paths`, among them
/// files that are not open. A change of the open file alone that is the echo of our own save is none.
struct ChangedOnDisk {
    std::set<std::string, std::less<>> paths;
};

/// Emitted when another program has changed the comment threads, the repository, or a PDF in the build
/// folder.
struct CommentsChangedOnDisk {};
struct RepositoryChanged {};
struct PdfChangedOnDisk {};

/// Emitted when the open file changed on disk while it has unsaved edits, as the user is asked which version
/// to keep.
struct AskingWhichVersion {};

}  // namespace quorbin::application
