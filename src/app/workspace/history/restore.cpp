/*
 * Puts a file back to its text in an earlier version, with a recording before and after the write.
 * restore_file asks for confirmation, restore_confirmed checks the panel again, and restore_chosen
 * saves the workspace before it calls restore_recorded. That one takes a snapshot and checks that
 * it holds the current file, and only then does recorded_around run the write step and record the
 * result. Disk and store work runs in the blocking pool, and the coroutines hold the workspace
 * weakly, so each step copes with its closing.
 */
#include "app/common/dialogs.h"
#include "app/workspace/alert.h"
#include "app/workspace/history/history.h"
#include "app/workspace/history/history_state.h"
#include "app/workspace/history/panel.h"
#include "app/workspace/review/review.h"
#include "app/workspace/workspace.h"
#include "core/history/store.h"
#include "core/project/project.h"
#include "os/files.h"
#include "os/system.h"
#include "support/hash.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "tamsi/base/input/buffer/position.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application::history {

namespace {

using core::history::DiffLine;
using core::history::LineKind;

std::string age_of(VersionId id) {
    return core::history::ago(os::milliseconds_since_epoch(), id);
}

/// Whether the newest version holds the bytes that `path` has now, if it is a file. A snapshot leaves out
/// some files (too large, or in folders it skips), and those must not be overwritten.
Result<> check_recorded(const core::history::Store& store, const std::string& path,
                        const KeptElsewhere& kept) {
    const Path file = TRY(core::Project::open(store.root())).resolve(path).value_or(store.root() / path);
    const auto about = os::link_metadata(file);
    // Where there is no file, no bytes can be lost, so the write may go on.
    if (!about || !about->is_file())
        return {};
    const auto bytes = TRY(os::read_file(file));
    const auto versions = TRY(store.versions());
    if (!versions.empty()) {
        // The store lists versions oldest first, unlike the panel, so back() is the newest. A
        // file's blob is named by the SHA-256 of its bytes in hex, which lets the check compare
        // contents without reading the blob.
        const auto& files = versions.back().files;
        if (const auto found = files.find(path); found != files.end() && found->second == sha256_hex(bytes))
            return {};
    }
    // The caller may vouch that these bytes are kept somewhere else; an empty `kept` vouches for
    // nothing.
    if (kept && kept(bytes))
        return {};
    return fail("{} is not in the newest version", one_line(path));
}

// An open document is changed through its editor and then saved, so that editor and disk agree.
// Any other file gets the blob's exact bytes from the store, not `text`.
Task<Result<>> write_back(Workspace& workspace, std::string path, std::string blob, SharedString text) {
    if (disk_sync::Document* document = workspace.text_document(); document && document->path == path) {
        document->dirty = true;
        // The comments are placed again in the restored text, as after a reload, not carried through one
        // edit that replaced everything.
        review::expect_whole_text(workspace, std::string(text.view()));
        workspace.source.update([&](tamsi::base::input::InputBaseState& editor) {
            using namespace tamsi::base::input;
            // The caret keeps its line and column, as through a reload: the text that replaced everything
            // would leave it at the end of the file, and the view with it.
            const auto caret = offset_to_position(editor.text(), editor.cursor());
            // Breaking the coalescing on both sides makes the restore an undo step of its own, not
            // merged with typing before or after it.
            editor.buffer().history().break_transaction_coalescing();
            editor.change_text(TextReplacement::whole(text.view()), ChangeOptions::program());
            editor.buffer().history().break_transaction_coalescing();
            // The position was taken from the old text and is turned into an offset in the new
            // one, so this must follow the change.
            set_selected_range_with_direction(editor, Range::at(position_to_offset(editor.text(), caret)));
        });
        return workspace.save();
    }
    // The task captures the store and a copy of the project, not the workspace, which belongs to
    // the main thread. If the blob can't be read, TRY returns before anything is written.
    return in_blocking_pool(
        [store = workspace.history->store, project = *workspace.project, path, blob]() -> Result<> {
            return project.write(path, TRY(store->read_bytes(blob)));
        });
}

Task<> restore_chosen(WeakEntity<Workspace> workspace, WindowHandle window, Task<Result<>> save,
                      std::string path, std::string blob, SharedString text, std::string age) {
    // Edits not yet saved must reach the disk first, or the snapshot would miss them. If that save
    // fails, nothing is restored.
    if (!co_await alert::saved_before(std::move(save), fmt::format("{} wasn't restored", one_line(path)),
                                      workspace))
        co_return;
    Task<Result<>> restoring;
    window.update(workspace, [&](Workspace& self, Context&) {
        restoring = restore_recorded(self, path, [path, blob, text](Workspace& self, Context&) {
            return write_back(self, path, blob, text);
        });
    });
    // The task stays empty when the update didn't run, because the workspace or window is gone.
    if (!restoring)
        co_return;
    const Result<> restored = co_await std::move(restoring);
    window.update(workspace, [&](Workspace& self, Context& window) {
        if (!restored) {
            tamsi::push_notification(
                window, fmt::format("Couldn't restore {}: {}", one_line(path), restored.error().chain()));
            // The snapshot before the write may have added a version even though the restore
            // failed. After a success, record() has the list reloaded.
            reload_versions(self);
        } else {
            tamsi::push_notification(window, fmt::format("Restored {} from {}", one_line(path), age));
        }
    });
}

void restore_confirmed(Workspace& workspace, Context& window) {
    const Panel* panel = workspace.history->panel.get();
    if (!panel)
        return;
    // The panel may have changed while the dialog was open. shown() is used here because it
    // accepts a diff that is being computed again, which restorable() refuses.
    const auto choice = panel->shown();
    if (!choice) {
        tamsi::push_notification(window, "Not restored: History no longer shows that version of the file.");
        return;
    }
    const Shown& shown = choice->shown;
    if (!shown.differs) {
        tamsi::push_notification(window, fmt::format("Not restored: {} is already as it was in that version.",
                                                     one_line(shown.path)));
        return;
    }
    // The path, blob, text and age are passed as values, because `choice` refers into the panel,
    // which may change or close while the task waits.
    restore_chosen(weak_from(&workspace), window.handle(), workspace.save(), shown.path,
                   std::string(choice->blob), shown.text, age_of(choice->entry.version.id))
        .detach();
}

// `write` runs only if `first` succeeded, and the second recording only if the write did. A
// failure of that recording doesn't alter the outcome; recorded() reports it.
Task<Result<>> recorded_around(WeakEntity<Workspace> workspace, WindowHandle window, std::string path,
                               WriteStep write, Task<Result<>> first) {
    Result<> outcome = co_await std::move(first);
    if (!outcome) {
        outcome = with_context(std::move(outcome), "History couldn't record the current text first");
    } else {
        Task<Result<>> written;
        window.update(workspace, [&](Workspace& self, Context& context) { written = write(self, context); });
        outcome = written ? co_await std::move(written) : fail("the project was closed");
        if (outcome) {
            Task<> after;
            // record() also cancels an "edited" recording that the write itself may have scheduled
            // through wrote().
            workspace.update([&](Workspace& self) { after = record(self, Reason::Restored); });
            co_await std::move(after);
        }
    }
    // The mark is lifted after failures too, and not before the second recording ends. Left in
    // place, it would have later outside changes to this path recorded as restored.
    workspace.update([&](Workspace& self) { self.history->restoring.erase(path); });
    co_return outcome;
}

}  // namespace

void restore_file(Workspace& workspace, Context& window) {
    const Panel* panel = workspace.history->panel.get();
    if (!panel)
        return;
    const auto choice = panel->restorable();
    if (!choice)
        return;
    size_t removed = 0;
    size_t added = 0;
    // The diff runs from the version to the disk, so a restore turns it round: three Removed lines
    // and one Added line are told as three added back and one removed. Rows that aren't lines
    // don't count.
    for (const auto& row : *choice->shown.rows) {
        if (const auto* line = std::get_if<DiffLine>(&row)) {
            removed += line->kind == LineKind::Removed;
            added += line->kind == LineKind::Added;
        }
    }
    confirm({.title = fmt::format("Restore {} from {}?", one_line(choice->shown.path),
                                  age_of(choice->entry.version.id)),
             .message = fmt::format(
                 "The file is replaced by its text in this version: {} added back and {} removed. "
                 "History records the current text first and the restored text after, so you "
                 "can undo this from History.",
                 counted(removed, "line"), counted(added, "line")),
             .ok_label = "Restore"},
            window, [workspace = weak_from(&workspace)](Context& window) {
                workspace.update([&](Workspace& self) { restore_confirmed(self, window); });
            });
}

// The path is marked before any work starts, so that record_outside_change can tell this write
// from a change made elsewhere. Setting `last_recorded` holds back the next "edited" version: a
// write 100 s later waits another 200 s.
Task<Result<>> restore_recorded(Workspace& workspace, std::string path, WriteStep write, KeptElsewhere kept) {
    History& history = *workspace.history;
    history.last_recorded = now();
    history.restoring.insert(path);
    auto first = in_blocking_pool(
        [store = history.store, path, kept = std::move(kept)](std::stop_token stop) -> Result<> {
            // Whether this makes a new version doesn't matter, as the check below looks at the
            // newest one either way. Both run in one task, ahead of the write.
            TRY(store->take(Reason::Restore, {}, stop));
            return check_recorded(*store, path, kept);
        });
    return recorded_around(weak_from(&workspace), workspace.window(), std::move(path), std::move(write),
                           std::move(first));
}

}  // namespace quorbin::application::history
