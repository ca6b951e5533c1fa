/*
 * Fills the git panel with the files a commit changed and the diff of one picked file. A request
 * first marks the panel as waiting, then reads in the blocking pool, and comes back through
 * workspace.update, where a result is kept only if the panel still shows the same pick. The
 * listing of a commit leads on to the diff of its first file, so select_commit can end in
 * show_diff. A diff starts as two byte strings, which are decoded and compared into rows; a
 * failure on the way becomes a DiffState to show.
 */
#include "app/workspace/git/git_state.h"
#include "app/workspace/git/git_view.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "os/files.h"
#include "os/worker_pool.h"

namespace quorbin::application::git {

namespace {

constexpr size_t context_lines = 3;

using Versions = Result<std::pair<std::string, std::string>>;

// Neither kind has an earlier side, so read_versions doesn't ask git for one.
bool is_new(Change change) {
    return change == Change::Added || change == Change::Untracked;
}

/// The file's bytes before and after the pick's change; an absent side is empty.
Versions read_versions(const core::git::Repo& repo, const Pick& pick, bool initial,
                       const Result<Path>& resolved, std::stop_token stop) {
    const FileStatus& file = pick.file;
    // Before a rename the text lay under the old name, so the earlier side must be asked for by
    // that name.
    const std::string& old_path = file.change == Change::Renamed ? file.from : file.path;
    std::string old_bytes;
    std::string new_bytes;
    if (pick.commit) {
        if (!is_new(file.change)) {
            // The "^" names the first parent, so a merge commit is compared with that parent
            // alone.
            auto shown = repo.show(pick.commit->hash + "^", old_path, stop);
            if (!shown)
                return fail(shown.error());
            old_bytes = std::move(*shown);
        }
        if (file.change != Change::Deleted) {
            auto shown = repo.show(pick.commit->hash, file.path, stop);
            if (!shown)
                return fail(shown.error());
            new_bytes = std::move(*shown);
        }
        return std::pair{std::move(old_bytes), std::move(new_bytes)};
    }
    // Before the first commit there is no HEAD to read, so the old side stays empty whatever the
    // change.
    if (!is_new(file.change) && !initial) {
        auto shown = repo.show("HEAD", old_path, stop);
        if (!shown)
            return fail(shown.error());
        old_bytes = std::move(*shown);
    }
    // Checked only now because a commit's versions come from git alone and need no path on disk.
    if (!resolved)
        return fail(resolved.error());
    // A path with nothing on disk, such as a deleted file's, leaves the new side empty, so its old
    // lines all show as removed.
    const auto about = os::metadata(*resolved);
    if (about && about->is_file()) {
        auto read = os::read_file(*resolved);
        if (!read)
            return fail(read.error());
        new_bytes = std::move(*read);
    } else if (about && about->is_folder()) {
        // A folder that git lists is a submodule, shown by the commit it has checked out.
        auto checked_out = repo.checked_out(file.path, stop);
        if (!checked_out)
            return fail(checked_out.error());
        new_bytes = checked_out->value_or("");
    }
    return std::pair{std::move(old_bytes), std::move(new_bytes)};
}

/// A huge file's rows are millions of strings. Wherever the last holder lets go of them, they are freed on a
/// worker.
std::shared_ptr<const std::vector<core::history::Row>> shared_rows(std::vector<core::history::Row> rows) {
    using Shared = const std::vector<core::history::Row>;
    return {new Shared(std::move(rows)),
            [](Shared* rows) { os::drop_in_background(std::unique_ptr<Shared>(rows)); }};
}

/// No size limit applies, so a reading that nobody waits for any more stops between its steps, letting go of
/// what it holds.
DiffState diff_of(Versions versions, std::stop_token stop) {
    if (!versions)
        return {DiffState::Failed{describe(versions.error())}};
    auto old_text = core::text_file::decode(versions->first);
    auto new_text = core::text_file::decode(versions->second);
    // Lets go of the raw bytes before the diff, so they don't add to the memory it needs.
    versions = {};
    if (!old_text || !new_text)
        return {DiffState::NotText{}};
    // A stopped reading has no result, so it answers with the state the selection already shows.
    if (stop.stop_requested())
        return {DiffState::Loading{}};
    return {DiffState::Rows{
        shared_rows(core::history::diff(old_text->text, new_text->text, context_lines, stop))}};
}

}  // namespace

void select_commit(Workspace& workspace, Commit commit) {
    const auto* repo = workspace.git->state.repo();
    Panel* panel = workspace.git->panel.get();
    if (!repo || !panel)
        return;
    // The empty second field means that the files aren't listed yet.
    panel->picked = PickedCommit{commit, std::nullopt};
    workspace.notify();
    auto listing = in_blocking_pool([repo = repo->repo, hash = commit.hash](std::stop_token stop) {
        return repo.changes_in(hash, stop);
    });
    spawn([workspace = weak_from(&workspace), listing = std::move(listing),
           commit = std::move(commit)] mutable -> Task<> {
        auto files = co_await std::move(listing);
        workspace.update([&](Workspace& self) {
            Panel* panel = self.git->panel.get();
            // The task is detached, so picking another commit doesn't end it; comparing hashes
            // drops a listing that comes late.
            if (!panel || !panel->picked || panel->picked->commit.hash != commit.hash)
                return;
            panel->picked->files = std::move(files);
            const auto* listed = panel->picked->listed();
            // With no file to open, the selection is cleared, so the diff of an earlier commit
            // doesn't stay beside this one.
            if (listed && !listed->empty() && panel->tab == Tab::Commits)
                show_diff(self, Pick{Pick::Commit{commit.hash, commit.short_hash}, listed->front()});
            else
                panel->selection.reset();
            self.notify();
        });
    }).detach();
}

void show_diff(Workspace& workspace, Pick pick) {
    const auto* repo = workspace.git->state.repo();
    if (!repo)
        return;
    Panel* panel = workspace.git->panel.get();
    if (!panel)
        return;
    auto resolved = workspace.project->resolve(pick.file.path);
    panel->selection = Selection{pick, {DiffState::Loading{}}};
    workspace.notify();
    auto reading = in_blocking_pool([repo = repo->repo, pick, initial = repo->status.initial,
                                     resolved = std::move(resolved)](std::stop_token stop) {
        return diff_of(read_versions(repo, pick, initial, resolved, stop), stop);
    });
    panel->diff_task = spawn([workspace = weak_from(&workspace), reading = std::move(reading),
                              pick = std::move(pick)] mutable -> Task<> {
        DiffState diff = co_await std::move(reading);
        workspace.update([&](Workspace& self) {
            Panel* panel = self.git->panel.get();
            // The whole pick is compared, not just the path: the same file in another commit is
            // another diff.
            if (!panel || !panel->selection || !(panel->selection->pick == pick))
                return;
            panel->selection->diff = std::move(diff);
            check_restore(self);
            self.notify();
        });
    });
}

}  // namespace quorbin::application::git
