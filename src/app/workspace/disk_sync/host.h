#pragma once

#include "app/workspace/disk_sync/writes.h"
#include "platform/window/window_handle.h"
#include "support/function_ref.h"
#include "support/rope.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace quorbin::application::disk_sync {

struct Document;

class DiskSync;
class Host;

/// Calls its argument with the host, if that still lives, and says whether it did. Tasks keep one of these in
/// place of the workspace.
using Reach = std::function<bool(FunctionRef<void(Host&)>)>;

using Paths = std::set<std::string, std::less<>>;

/// What the disk sync needs of the workspace that owns it. It is only called on the main thread, inside an
/// update of the workspace.
class Host {
public:
    virtual ~Host() = default;

    virtual DiskSync& disk_sync() = 0;
    virtual Reach reach() = 0;
    virtual WindowHandle window() = 0;

    /// The open text file; null when none is open, or another kind of file is shown.
    virtual Document* document() = 0;
    /// The editor's whole text.
    virtual std::string text() = 0;
    /// The same, as a snapshot that a worker may read.
    virtual Rope text_snapshot() = 0;
    /// Changes with every change of the editor's text.
    virtual std::uint64_t text_generation() = 0;
    virtual void redraw() = 0;
    /// A failure of background work that the user must hear of.
    virtual void alert(std::string message) = 0;
    virtual void notify_user(std::string message) = 0;
    /// Says why the open file can't be read from disk (gone, or no longer text). The notice goes as soon as
    /// the file reads again, if it has not faded by then.
    virtual void notify_unreadable(std::string message) = 0;
    /// The open file reads from disk again.
    virtual void file_readable() = 0;

    /// Bytes that the disk sync wrote have landed at `path`.
    virtual void wrote(std::string_view path, const Bytes& bytes) = 0;
    /// Marks the text as just edited, so that it gets saved.
    virtual void edited() = 0;
    /// The user is asked which version of the open file to keep: the text on disk, or the unsaved edits.
    virtual void asking_which_version() = 0;

    /// Replaces the editor's whole text by `text` as one edit that can be undone, with the caret kept on its
    /// line and column. It counts as an edit like any other.
    virtual void replace_text(std::string text) = 0;
    /// The editor now shows `text`, read from disk: the caret stays on its line and column, and the undo
    /// history is gone. The document is already up to date.
    virtual void show_disk_text(std::string text) = 0;

    // Outside changes

    /// The watch for outside changes is in place, or failed: a read of the project from now on misses none.
    virtual void watch_began() = 0;
    /// Another program changed the comment threads.
    virtual void comments_changed() = 0;
    /// The repository's HEAD, index or refs changed.
    virtual void repository_changed() = 0;
    /// Other programs changed `paths`, among them files that are not open.
    virtual void files_changed(const Paths& paths) = 0;
    /// The open file is not text, and may be among `paths`: closes it if it is gone.
    virtual void shown_file_changed(const Paths& paths) = 0;
    /// A PDF in the build folder changed.
    virtual void pdf_changed() = 0;
};

}  // namespace quorbin::application::disk_sync
