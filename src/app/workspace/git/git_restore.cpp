/*
 * Puts one file back to its text in a commit, in three steps that run at different times.
 * check_restore compares the selected file on disk with the commit's version in the blocking pool
 * and leaves the answer in the panel's `compared`. ask_restore opens the confirmation only if that
 * answer fits the current selection and says the file differs, and confirming calls restore, which
 * writes the file and reports in the panel's notice. Background work holds copies and a weak
 * workspace handle, since the panel may close or show another selection meanwhile.
 */
#include "app/common/dialogs.h"
#include "app/workspace/disk_host.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/git/git_state.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/history/history.h"
#include "app/workspace/workspace.h"
#include "core/history/store.h"
#include "core/project/project.h"
#include "os/files.h"
#include "platform/window/context.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <fmt/format.h>

namespace quorbin::application::git {

// False while the diff loads, when it failed or is not text, and for a file the commit deleted.
// After true, callers may dereference the selection and its commit unchecked.
bool restorable(const Panel& panel) {
    const auto& selection = panel.selection;
    return selection && selection->pick.commit &&
           std::holds_alternative<DiffState::Rows>(selection->diff.value) &&
           selection->pick.file.change != Change::Deleted;
}

void check_restore(Workspace& workspace) {
    const auto* repo = workspace.git->state.repo();
    Panel* panel = workspace.git->panel.get();
    if (!repo || !panel || !restorable(*panel))
        return;
    const Pick& pick = panel->selection->pick;
    auto resolved = workspace.project->resolve(pick.file.path);
    auto comparing = in_blocking_pool([repo = repo->repo, hash = pick.commit->hash, path = pick.file.path,
                                       disk = resolved ? std::optional(*resolved) : std::nullopt](
                                          std::stop_token stop) -> std::optional<bool> {
        // A submodule is a folder, which git restore leaves as it is.
        if (disk && os::is_folder(*disk))
            return std::nullopt;
        auto committed = repo.show(hash, path, stop);
        // A version that can't be read, or a path that doesn't resolve, counts as different, so
        // ask_restore can still go on.
        if (!committed || !disk)
            return false;
        auto current = os::read_file(*disk);
        return current && *current == *committed;
    });
    panel->check_task = spawn([workspace = weak_from(&workspace), comparing = std::move(comparing),
                               hash = pick.commit->hash, path = pick.file.path] mutable -> Task<> {
        const std::optional<bool> unchanged = co_await std::move(comparing);
        if (!unchanged)
            co_return;
        workspace.update([&](Workspace& self) {
            if (Panel* panel = self.git->panel.get()) {
                // Hash and path are stored with the answer because the selection may have changed
                // while the comparison ran.
                panel->compared = Compared{hash, path, *unchanged};
                self.notify();
            }
        });
    });
}

void ask_restore(Workspace& workspace, Context& window) {
    const Panel* panel = workspace.git->panel.get();
    if (!panel || !restorable(*panel))
        return;
    const Pick& pick = panel->selection->pick;
    const auto& compared = panel->compared;
    // An answer for another file or commit doesn't count: one for a.txt opens no dialog once b.txt
    // is selected.
    if (!compared || compared->commit != pick.commit->hash || compared->path != pick.file.path ||
        compared->unchanged)
        return;
    confirm({.title = fmt::format("Restore {} from commit {}?", one_line(utf8::decode_lossy(pick.file.path)),
                                  pick.commit->short_hash),
             .message =
                 "The file on disk is replaced by its text in that commit. History keeps a copy of the "
                 "current text.",
             .ok_label = "Restore"},
            window,
            [workspace = weak_from(&workspace), hash = pick.commit->hash,
             short_hash = pick.commit->short_hash, path = pick.file.path] {
                // Uses the values captured when the dialog opened, so a later selection can't
                // change which file is restored.
                workspace.update([&](Workspace& self) { restore(self, hash, short_hash, path); });
            });
}

void restore(Workspace& workspace, std::string hash, std::string short_hash, std::string path) {
    const auto* repo = workspace.git->state.repo();
    if (!repo)
        return;
    show_running(workspace, Op::Restore);
    // The file restored may be the open one, which takes the text back as the user asked, not as another
    // program's change.
    workspace.disk_sync->own_change_began();
    auto written = history::restore_recorded(
        workspace, path,
        [repo = repo->repo, hash, path](Workspace&, Context&) -> Task<Result<>> {
            return in_blocking_pool([repo, hash, path] { return repo.restore(hash, path); });
        },
        [repo = repo->repo, path](std::string_view bytes) {
            // Compares with HEAD, not with `hash`; a file that HEAD lacks gives false.
            const auto committed = repo.show("HEAD", path);
            return committed && *committed == bytes;
        });
    spawn([workspace = weak_from(&workspace), window = workspace.window(), written = std::move(written), path,
           success = fmt::format("Restored {} from {}.", one_line(utf8::decode_lossy(path)),
                                 short_hash)] mutable -> Task<> {
        const Result<> outcome = co_await std::move(written);
        window.update(workspace, [&](Workspace& self, Context&) {
            DiskHost host(self);
            // Pairs with own_change_began above, and runs after a failed restore too.
            self.disk_sync->own_change_ended(host, std::span(&path, 1));
            if (Panel* panel = self.git->panel.get()) {
                // Cleared on failure as well, since commit() refuses to start while an operation
                // is set.
                panel->running.reset();
                panel->notice = outcome ? Notice{false, success} : Notice{true, describe(outcome.error())};
            }
            self.notify();
            reload_git(self);
        });
    }).detach();
}

}  // namespace quorbin::application::git
