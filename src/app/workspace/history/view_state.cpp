/*
 * Runs the history panel of a workspace: loads the stored versions, picks one of them and a file
 * in it, and compares that file with the one on disk. Control passes from reload_versions to
 * select_version to refresh_diff, so a change at one stage renews what follows it. Reading and
 * comparing happen in the background; their results come back through a weak handle and look the
 * panel up again, since it may have been closed meanwhile. The panel holds the shared state: the
 * versions, the selected index, the chosen file, the diff and the tasks at work.
 */
#include "app/common/dialogs.h"
#include "app/workspace/alert.h"
#include "app/workspace/history/history.h"
#include "app/workspace/history/history_state.h"
#include "app/workspace/history/panel.h"
#include "app/workspace/workspace.h"
#include "core/history/store.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "os/files.h"
#include "support/strings.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application::history {

namespace {

constexpr size_t context_lines = 3;

/// The old text, the rows and the new text.
struct Compared {
    // Empty when the version doesn't hold the file.
    std::string old_text;
    Rows rows;
    // Empty when no regular file stands at the path on disk.
    std::string new_text;
};

// Turns the store's order round while still comparing each version with the one before it there.
// Three versions are visited as 2, 1, 0: the first entry is versions[2] with its changes since
// versions[1], the last is versions[0] with a null previous.
std::vector<Entry> entries_of(std::vector<Version> versions) {
    std::vector<Entry> entries;
    entries.reserve(versions.size());
    for (size_t index = versions.size(); index-- > 0;) {
        const Version* previous = index > 0 ? &versions[index - 1] : nullptr;
        // Copied rather than moved: the braces are evaluated left to right, so changes would
        // otherwise read a moved-from version.
        entries.push_back({versions[index], core::history::changes(previous, versions[index])});
    }
    return entries;
}

// Waits for saved_before to finish with the pending save before the versions are read or a new one
// is recorded.
Task<> open_history(WeakEntity<Workspace> workspace, Task<Result<>> save) {
    co_await alert::saved_before(std::move(save), "History shows your files as they are on disk", workspace);
    workspace.update([](Workspace& self) {
        reload_versions(self);
        record(self, Reason::Edited).detach();
    });
}

// Null while no history is open. The pointer is borrowed and dies with close_view or a new
// open_view, so it is looked up again after an await instead of being kept.
Panel* panel_of(Workspace& workspace) {
    return workspace.history->panel.get();
}

void show_message(Workspace& workspace, Panel& panel, std::string text) {
    // A comparison still at work would otherwise replace the message when it finishes.
    panel.loading.cancel();
    panel.diff.state = Diff::Message{SharedString(std::move(text))};
    workspace.notify();
}

}  // namespace

void open_view(Workspace& workspace, Task<Result<>> save) {
    auto panel = std::make_unique<Panel>();
    if (const auto path = path_of(workspace.document()))
        panel->file = path->str();
    // The panel must be in place before open_history runs, as reload_versions does nothing without
    // one.
    workspace.history->panel = std::move(panel);
    open_history(weak_from(&workspace), std::move(save)).detach();
}

void close_view(Workspace& workspace) {
    workspace.history->panel.reset();
}

void reload_versions(Workspace& workspace) {
    Panel* panel = panel_of(workspace);
    if (!panel)
        return;
    auto read = in_background([store = workspace.history->store]() -> Result<std::vector<Entry>> {
        return entries_of(TRY(store->versions()));
    });
    // Held by the panel, so a later reload takes the place of this one.
    panel->reading = spawn([workspace = weak_from(&workspace), read = std::move(read)] mutable -> Task<> {
        auto entries = co_await std::move(read);
        workspace.update([&](Workspace& self) {
            Panel* panel = panel_of(self);
            if (!panel)
                return;
            if (!entries) {
                show_message(self, *panel, entries.error().chain());
                return;
            }
            // The selection is kept by id, since a version added at the end of the store's list
            // comes first here and shifts the rest: a selected index 0 becomes 1. The id has to be
            // taken before the new list replaces the old. With no selection, or an id that is
            // gone, index 0 is chosen.
            std::optional<VersionId> kept;
            if (panel->selected < panel->versions.size())
                kept = panel->versions[panel->selected].version.id;
            panel->versions = std::move(*entries);
            size_t index = 0;
            if (kept) {
                const auto found = std::ranges::find(panel->versions, *kept,
                                                     [](const Entry& entry) { return entry.version.id; });
                if (found != panel->versions.end())
                    index = static_cast<size_t>(found - panel->versions.begin());
            }
            // Called for an empty list too, where index 0 is out of range and brings up the
            // message.
            select_version(self, index);
        });
    });
}

void select_version(Workspace& workspace, std::size_t index) {
    Panel* panel = panel_of(workspace);
    if (!panel)
        return;
    panel->selected = index;
    if (index >= panel->versions.size())
        return show_message(workspace, *panel, "No versions yet.");
    const Entry& entry = panel->versions[index];
    const auto& files = entry.version.files;
    const auto& changes = entry.changes;
    // The file already chosen stays if the version holds or changed it, so stepping through
    // versions follows one file. Next come the first changed file, the main document if the
    // version holds it, and the first file held. A path can be named in changes without being in
    // files, which is why both are searched.
    auto chosen = [&]() -> std::optional<std::string> {
        const auto& file = panel->file;
        if (file && (files.contains(*file) ||
                     std::ranges::find(changes, *file, &core::history::Change::path) != changes.end()))
            return file;
        if (!changes.empty())
            return changes.front().path;
        if (const auto& main = workspace.main_document.value(); main && files.contains(main->view()))
            return main->str();
        if (!files.empty())
            return files.begin()->first;
        return std::nullopt;
    }();
    // No value is left when the version has neither files nor changes; refresh_diff then shows a
    // message.
    panel->file = std::move(chosen);
    // The buttons list the version's files in order, and a book's run past their rows.
    if (const auto button = panel->file ? files.find(*panel->file) : files.end(); button != files.end())
        panel->files_scroll.scroll_to_item(static_cast<std::size_t>(std::distance(files.begin(), button)));
    refresh_diff(workspace);
}

void select_file(Workspace& workspace, std::string path) {
    if (Panel* panel = panel_of(workspace)) {
        panel->file = std::move(path);
        refresh_diff(workspace);
    }
}

void refresh_diff(Workspace& workspace) {
    Panel* panel = panel_of(workspace);
    if (!panel)
        return;
    if (!panel->file || panel->selected >= panel->versions.size())
        return show_message(workspace, *panel, "This version has no text files.");
    const Version& version = panel->versions[panel->selected].version;
    const std::string file = *panel->file;
    // Stays unset when the version lacks the file, which then compares as empty text instead of
    // failing.
    std::optional<std::string> blob;
    if (const auto found = version.files.find(file); found != version.files.end())
        blob = found->second;
    panel->diff.reload(version.id, file);
    workspace.notify();

    auto compare = in_background([store = workspace.history->store, blob = std::move(blob),
                                  resolved = workspace.project->resolve(file)]() -> Result<Compared> {
        std::string old_text = blob ? TRY(store->read(*blob)) : std::string();
        const Path current = TRY(resolved);
        std::string new_text;
        // A missing file is no error: with the old text "a" and nothing on disk, new_text stays
        // empty and the two differ.
        if (const auto about = os::metadata(current); about && about->is_file())
            new_text = TRY(core::text_file::read(current)).text;
        auto rows =
            std::make_shared<const std::vector<Row>>(core::history::diff(old_text, new_text, context_lines));
        return Compared{std::move(old_text), std::move(rows), std::move(new_text)};
    });
    // The path and id travel with the task, so the result is labelled with what was compared,
    // whatever is selected by then.
    panel->loading = spawn([workspace = weak_from(&workspace), compare = std::move(compare), file,
                            id = version.id] mutable -> Task<> {
        auto compared = co_await std::move(compare);
        workspace.update([&](Workspace& self) {
            Panel* panel = panel_of(self);
            if (!panel)
                return;
            if (!compared) {
                panel->diff.state = Diff::Message{SharedString(compared.error().chain())};
            } else {
                // Worked out before old_text is moved into the state below.
                const bool differs = compared->old_text != compared->new_text;
                panel->diff.state = Diff::Ready{Shown{.path = file,
                                                      .rows = std::move(compared->rows),
                                                      .text = SharedString(std::move(compared->old_text)),
                                                      .version = id,
                                                      .differs = differs}};
            }
            self.notify();
        });
    });
}

void label_version(Workspace& workspace, Context& window) {
    Panel* panel = panel_of(workspace);
    if (!panel) {
        workspace.set_main_view(MainView::History, window);
        tamsi::push_notification(window, "Pick the version to label, then choose Label this version.");
        return;
    }
    if (panel->selected >= panel->versions.size())
        return;
    // Taken now, as a reload may reorder the list while the prompt is open.
    const VersionId id = panel->versions[panel->selected].version.id;
    prompt_text({.title = "Label this version", .initial_text = "Submitted draft", .ok_label = "Add label"},
                window, [workspace = weak_from(&workspace), id](std::string typed, Context& window) {
                    std::string label(trim(typed));
                    // A label of blanks alone trims to nothing and is turned down before it
                    // reaches the store.
                    if (label.empty()) {
                        tamsi::push_notification(window, "Type a label.");
                        return false;
                    }
                    workspace.update([&](Workspace& self) { add_label(self, std::move(label), id); });
                    return true;
                });
}

// Stores the label in the blocking pool, then reloads the list, which keeps the selection by id.
// On failure the list stays as it was and a notification gives the reason.
void add_label(Workspace& workspace, std::string label, VersionId id) {
    auto labelled = in_blocking_pool([store = workspace.history->store, label = std::move(label), id] {
        return store->label_version(id, label);
    });
    spawn([workspace = weak_from(&workspace), window = workspace.window(),
           labelled = std::move(labelled)] mutable -> Task<> {
        const Result<> done = co_await std::move(labelled);
        window.update(workspace, [&](Workspace& self, Context& window) {
            if (!done)
                tamsi::push_notification(
                    window, fmt::format("Couldn't label this version: {}", done.error().chain()));
            else
                reload_versions(self);
        });
    }).detach();
}

}  // namespace quorbin::application::history
