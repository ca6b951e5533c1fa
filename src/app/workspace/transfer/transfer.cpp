/*
 * Carries out moves and uploads in the same shape: check on the spot, let a save of the open file
 * end where it could collide, do the disk work in the blocking pool, then return to the window to
 * update the workspace and report. Uploads pass from the file chooser to `copy_in`, which plans
 * and asks about replacing, and from there to `run_copy`. The coroutines hold the workspace
 * weakly, since it may close while they wait.
 */
#include "app/workspace/transfer/transfer.h"

#include "app/common/dialogs.h"
#include "app/workspace/alert.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/transfer/copy_in.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "os/files.h"
#include "platform/window/app.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

namespace quorbin::application::transfer {

namespace files = core::files;
using tamsi::push_notification;

namespace {

constexpr std::string_view cannot_move = "Can't move that here.";

bool is_project_folder(const Workspace& workspace, std::string_view folder) {
    // The empty path stands for the project root, which needs no lookup.
    if (folder.empty())
        return true;
    auto resolved = workspace.project->resolve(folder);
    return resolved && os::is_folder(*resolved);
}

/// The main document follows a move of itself or of a folder above it. One that the settings do not name was
/// found by looking in the project folder, where it is no longer, so the settings name it from now on.
void follow_main_document(Workspace& workspace, std::string_view from, std::string_view to,
                          const std::optional<SharedString>& main_before, Context& window) {
    std::optional<std::string> main = workspace.settings ? workspace.settings->main_document : std::nullopt;
    if (!workspace.settings) {
        // Settings that can't be read are left alone, and the main document is known only as it was found.
        if (auto on_disk = workspace.project->load_settings())
            main = on_disk->main_document;
    }
    // What the settings name wins; the document known before the move is only the fallback.
    if (!main && main_before)
        main = main_before->str();
    if (!main || !files::is_under(*main, from))
        return;
    // With main document "ch/main.tex", moving "ch" to "old/ch" gives "old/ch/main.tex". A main
    // document outside the moved entry has already returned above.
    const std::string moved = files::renamed(*main, from, to).value_or(*main);
    const bool recorded = workspace.update_settings(
        [&](core::ProjectSettings& changed) { changed.main_document = moved; }, window);
    if (!recorded)
        push_notification(window,
                          fmt::format("{} moved to {}, but the project's settings still name it where "
                                      "it was.",
                                      *main, moved));
}

void run_copy(Workspace& workspace, std::vector<files::Upload> plan, Context& window) {
    std::vector<Copy> copies;
    std::vector<std::string> targets;
    for (const auto& [source, target] : plan) {
        // Destinations are resolved for the whole plan before anything is copied, so one refused
        // path ends the upload with nothing written.
        auto destination = workspace.project->resolve(target);
        if (!destination)
            return push_notification(window, destination.error().chain());
        copies.emplace_back(source, *destination);
        targets.push_back(target);
    }
    // Only a copy that writes over the open file itself may take its place in the editor.
    const auto open = path_of(workspace.document());
    const bool replaces_open = open && replaces(copies, targets, *open);
    // A save of the open file that is still on its way would land over what is copied in: the copy waits for
    // it, and no later autosave starts.
    auto saving = replaces_open ? workspace.save() : Task<Result<>>::ready();
    if (replaces_open)
        workspace.disk_sync->cancel_autosave();
    spawn([saving = std::move(saving), copies = std::move(copies), targets = std::move(targets),
           replaces_open, open, workspace = weak_from(&workspace),
           window = window.handle()]() mutable -> Task<> {
        // Whether it succeeded does not matter: the file's contents are replaced either way.
        std::ignore = co_await std::move(saving);
        const auto copied = co_await in_blocking_pool([copies] { return copy_all(copies); });
        window.update(workspace, [&](Workspace& self, Context& window) {
            // Sent after a failure too: the copy stops at its first error, and what was copied
            // before that is already on disk.
            self.emit(FilesChanged{});
            if (!copied) {
                push_notification(window, fmt::format("Upload failed: {}", copied.error().chain()));
            } else {
                push_notification(window, uploaded_message(targets));
                // The user may have opened another file during the copy; that one is left alone.
                if (replaces_open && path_of(self.document()) == open) {
                    // Saving here would put the editor's old text over the contents just copied
                    // in, so the document is dropped and opened again at its path.
                    self.close_without_saving(window);
                    self.open_at(*open, std::nullopt, true, window);
                }
            }
            self.notify();
        });
    }).detach();
}

}  // namespace

bool project_path_exists(const Workspace& workspace, std::string_view path) {
    auto resolved = workspace.project->resolve(path);
    return resolved && os::exists(*resolved);
}

void move_entry(Workspace& workspace, std::string source, std::string folder, Context& window) {
    auto exists = [&](std::string_view path) { return project_path_exists(workspace, path); };
    // The result has three cases: an error whose message is shown, success without a path, which
    // means there is nothing to move and ends quietly, and success with the new path.
    const auto destination = files::move_destination(source, folder, exists);
    if (!destination)
        return push_notification(window, destination.error().message());
    if (!*destination)
        return;
    if (!exists(source) || !is_project_folder(workspace, folder))
        return push_notification(window, std::string(cannot_move));
    auto saving = workspace.save();
    // The main document is read now, because after the rename it could no longer be found at its
    // old place. The project is captured on its own, so the worker can rename without touching the
    // workspace.
    spawn([saving = std::move(saving), source = std::move(source), target = **destination,
           main = workspace.main_document.value(), project = workspace.project,
           workspace = weak_from(&workspace), window = window.handle()]() mutable -> Task<> {
        // The move goes ahead only if the save went through; otherwise the entry stays where it
        // is.
        if (!co_await alert::saved_before(std::move(saving), fmt::format("{} wasn't moved", source),
                                          workspace))
            co_return;
        const auto moved = co_await in_blocking_pool([=] { return project->rename(source, target); });
        window.update(workspace, [&](Workspace& self, Context& window) {
            if (!moved) {
                push_notification(window, moved.error().chain());
            } else {
                // The workspace follows the rename first, then the settings are brought in line,
                // both from the main document as it was before the move.
                self.follow_rename(source, target, main ? std::optional(main->str()) : std::nullopt);
                follow_main_document(self, source, target, main, window);
            }
            self.notify();
        });
    }).detach();
}

void upload(Workspace& workspace, std::string folder, Context& window) {
    auto chosen =
        app().prompt_for_paths({.files = true, .directories = true, .multiple = true, .prompt = "Upload"});
    spawn([chosen = std::move(chosen), folder = std::move(folder), workspace = weak_from(&workspace),
           window = window.handle()]() mutable -> Task<> {
        auto paths = co_await std::move(chosen);
        // A dismissed chooser ends here without a message.
        if (!paths || paths->empty())
            co_return;
        window.update(workspace, [&](Workspace& self, Context& window) {
            // The folder is checked in `copy_in`, after the choice, as it may have disappeared
            // while the chooser was open.
            copy_in(self, std::move(folder), std::move(*paths), window);
        });
    }).detach();
}

void copy_in(Workspace& workspace, std::string folder, std::vector<Path> paths, Context& window) {
    if (!files::is_inside(folder) || !is_project_folder(workspace, folder))
        return push_notification(window, "Can't upload there.");
    auto plan = files::upload_plan(folder, paths);
    if (plan.empty())
        return;
    std::vector<std::string> existing;
    // Only the paths already taken are listed in the question, but agreeing copies the whole plan:
    // with "figs/a.png" present and "figs/b.png" new, the question names the first and both are
    // written.
    for (const auto& entry : plan) {
        if (project_path_exists(workspace, entry.destination))
            existing.push_back(entry.destination);
    }
    if (existing.empty())
        return run_copy(workspace, std::move(plan), window);
    const ConfirmPrompt prompt{
        .title = "Replace existing files?",
        .message = replace_message(existing),
        .ok_label = "Replace",
    };
    // Nothing is copied until the user agrees. `run_copy` then resolves the destinations and looks
    // up the open file afresh, so a document opened while the question was up is taken into
    // account.
    confirm(prompt, window,
            window.listener(&workspace, [plan = std::move(plan)](Workspace& self, Context& window) {
                run_copy(self, plan, window);
            }));
}

}  // namespace quorbin::application::transfer
