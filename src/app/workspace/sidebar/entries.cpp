/*
 * Creates, renames and trashes entries of the project, with the disk work in the blocking pool and
 * the results applied back in the workspace. Names and deletions are asked for first, and the
 * functions that act can also be called without the prompt. After a rename or a deletion the
 * settings follow the main document before the rest of the workspace hears of the change. A failed
 * operation ends in a message and leaves the settings alone.
 */
#include "app/common/dialogs.h"
#include "app/workspace/alert.h"
#include "app/workspace/compile/numbers.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "support/strings.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::sidebar {

namespace files = core::files;

namespace {

// Filled in the blocking pool, where the settings file can be read, and used once back in the
// workspace.
struct EntryDone {
    Result<> outcome;
    /// Whether the settings named a main document that the change concerned.
    bool moved_main = false;
};

// Runs in the blocking pool, so it gets the project and plain strings, never the workspace.
Result<> run_name_job(const core::Project& project, NamePurpose purpose, const std::string& path,
                      const std::string& target) {
    switch (purpose) {
    case NamePurpose::NewFile: return create_file(project, target);
    case NamePurpose::NewFolder: return create_folder(project, target);
    case NamePurpose::Rename: return project.rename(path, target);
    }
    // Every case above returns, so this is reached only by a purpose without a case.
    return {};
}

/// Moves or clears the main document in the settings, through the workspace's one way of writing them. A main
/// document that was found rather than chosen is named there once it is renamed, as a move names it: the look
/// for one would otherwise settle on another file, and the next compile would build that.
void follow_main_document(Workspace& workspace, const EntryDone& done, std::string_view from,
                          std::optional<std::string_view> to, const std::optional<std::string>& main_before,
                          Context& window) {
    // Settings still waiting to be written are newer than the file, so they are looked at
    // themselves.
    const bool pending_moves = workspace.settings && workspace.settings->main_document &&
                               files::is_under(*workspace.settings->main_document, from);
    // Only a rename has a `to`, so a deletion never names a document that was merely found.
    const bool main_moves = to && main_before && files::is_under(*main_before, from);
    // What the pool read from the file counts only when no newer settings wait. If the file names
    // a.tex but the waiting settings already name b.tex, renaming a.tex changes nothing here.
    if (!pending_moves && !(done.moved_main && !workspace.settings) && !main_moves)
        return;
    workspace.update_settings(
        [&](core::ProjectSettings& settings) {
            // The fallback is for settings that name no main document under `from`: with "src"
            // renamed to "text", a found "src/main.tex" is written as "text/main.tex". Testing
            // `main_moves` also guards the use of `to` and `main_before`, which a deletion leaves
            // empty.
            if (!move_main_document(settings, from, to) && main_moves)
                settings.main_document = files::renamed(*main_before, from, *to);
        },
        window);
}

void named(Workspace& workspace, NamePurpose purpose, const std::string& path, const std::string& target,
           const std::optional<std::string>& main_before, const EntryDone& done, Context& window) {
    if (!done.outcome)
        return tamsi::push_notification(window, done.outcome.error().chain());
    if (purpose == NamePurpose::Rename) {
        // Goes first, so that the settings in memory already have the new path when the move is
        // announced.
        follow_main_document(workspace, done, path, target, main_before, window);
        // The tree is loaded again, and the references are offered an update, where the move is heard.
        return workspace.follow_rename(path, target, main_before);
    }
    reload_tree(workspace);
    if (purpose == NamePurpose::NewFile)
        workspace.open_at(SharedString(target), std::nullopt, false, window);
    workspace.notify();
}

}  // namespace

// For a rename `path` is the entry itself; for a new entry it is the folder to make it in.
void ask_name(Workspace& workspace, NamePurpose purpose, std::string path, Context& window) {
    auto question = name_question(purpose, path);
    const TextPrompt prompt{question.title, question.initial_text, question.placeholder, question.ok_label};
    prompt_text(prompt, window,
                [weak = weak_from(&workspace), purpose, path](const std::string& typed, Context& window) {
                    // The name is checked before anything starts, and a refused one gives the
                    // prompt false. True says only that the work has begun, so an error from the
                    // disk comes later as a notification.
                    const auto name = files::check_name(typed);
                    if (!name) {
                        tamsi::push_notification(window, name.error().message());
                        return false;
                    }
                    weak.update([&](Workspace& open) { apply_name(open, purpose, path, *name, window); });
                    return true;
                });
}

// Suggests the folder of the open document: with "chapters/intro.tex" open, that is "chapters".
// With none open the path is empty.
void ask_new_file(Workspace& workspace, Context& window) {
    const auto open = path_of(workspace.document());
    ask_name(workspace, NamePurpose::NewFile, open ? std::string(files::parent(*open)) : "", window);
}

void apply_name(Workspace& workspace, NamePurpose purpose, std::string path, std::string name,
                Context& window) {
    const auto target = name_target(purpose, path, name);
    if (!target)
        return;
    const auto& main = workspace.main_document.value();
    // Taken before the rename and as a copy, since the main document may change while the tasks
    // below run.
    const std::optional<std::string> main_before = main ? std::optional(main->str()) : std::nullopt;
    // A rename saves the open document first, so that the file moves with the editor's text in it.
    // If that save fails, nothing is renamed. The other purposes never await this task.
    auto saving = purpose == NamePurpose::Rename ? workspace.save() : Task<Result<>>::ready();
    spawn([weak = weak_from(&workspace), handle = window.handle(), project = workspace.project,
           saving = std::move(saving), purpose, path = std::move(path), target = *target,
           main_before]() mutable -> Task<> {
        if (purpose == NamePurpose::Rename &&
            !co_await alert::saved_before(std::move(saving), fmt::format("{} wasn't renamed", path), weak))
            co_return;
        const EntryDone done = co_await in_blocking_pool([project, purpose, path, target] {
            auto outcome = run_name_job(*project, purpose, path, target);
            // Looks for the old path, because the settings are rewritten only afterwards, in
            // `follow_main_document`. A failed rename skips the look.
            const bool moved_main =
                outcome && purpose == NamePurpose::Rename && settings_main_under(*project, path);
            return EntryDone{std::move(outcome), moved_main};
        });
        weak.update([&](Workspace& open) {
            if (Context* window = handle.get())
                named(open, purpose, path, target, main_before, done, *window);
        });
    }).detach();
}

void ask_delete(Workspace& workspace, std::string path, Context& window) {
    const ConfirmPrompt prompt{
        .title = fmt::format("Move {} to the Trash?", one_line(path)),
        .message = "You can put it back from the Trash.",
        .ok_label = "Move to Trash",
        .destructive = true,
    };
    confirm(prompt, window, [weak = weak_from(&workspace), path](Context& window) {
        weak.update([&](Workspace& open) { delete_entry(open, path, window); });
    });
}

// Doesn't ask; `ask_delete` does that. Nothing is saved first, as the text goes with its file.
void delete_entry(Workspace& workspace, std::string path, Context& window) {
    spawn([weak = weak_from(&workspace), handle = window.handle(), project = workspace.project,
           path = std::move(path)]() -> Task<> {
        const EntryDone done = co_await in_blocking_pool([project, path] {
            // Read whether or not the trashing then succeeds; a failure returns below before this
            // is used.
            const bool moved_main = settings_main_under(*project, path);
            return EntryDone{trash_entry(*project, path), moved_main};
        });
        weak.update([&](Workspace& open) {
            Context* window = handle.get();
            if (!window)
                return;
            if (!done.outcome)
                return tamsi::push_notification(*window, done.outcome.error().chain());
            // Covers a document inside a deleted folder as well. It is closed without saving,
            // since a save would write the deleted file again.
            if (const auto shown = path_of(open.document()); shown && files::is_under(*shown, path))
                open.close_without_saving(*window);
            // A file that was still being read for opening is gone too.
            if (open.opening && files::is_under(*open.opening, path))
                open.opening.reset();
            compile::mark_numbers_stale_for(open, path);
            // With no new path and no earlier main document given, only settings that name
            // something under `path` are changed.
            follow_main_document(open, done, path, std::nullopt, std::nullopt, *window);
            reload_tree(open);
            open.notify();
        });
    }).detach();
}

}  // namespace quorbin::application::sidebar
