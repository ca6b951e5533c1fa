/*
 * Carries out what the user asks of a project folder: open, create, rename, move, trash or reveal.
 * Most actions first ask for a folder or a confirmation, then do the slow work in the blocking
 * pool through `run_job`, and come back through a callback tied to the window to report a failure
 * or update the recent list. The list changes after the work on disk has succeeded, so a failed
 * action leaves it as it was. `moving_` is set while a move runs and keeps a second one from
 * starting.
 */
#include "app/common/dialogs.h"
#include "app/common/reveal.h"
#include "app/dashboard/dashboard.h"
#include "app/dashboard/new_project.h"
#include "core/projects/listing.h"
#include "core/projects/relocate.h"
#include "os/files.h"
#include "os/process.h"
#include "os/wording.h"
#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application {

namespace projects = core::projects;
using projects::display_name;
using tamsi::push_notification;

namespace {

/// Returns whether it had to.
template <typename T>
bool report_failure(const Result<T>& result, Context& context) {
    // Shows the error with its whole chain of causes, so callers need just stop when this returns
    // true.
    if (!result)
        push_notification(context, result.error().chain());
    return !result;
}

// Redraws about ten times a second, so that the view can follow a move's progress. The loop
// doesn't look at the move itself: it ends when the update reports failure, and its task lies in
// `moving_`, which is reset when the move finishes. The weak handle keeps the loop from holding
// the dashboard alive.
Task<> keep_redrawing(WeakEntity<Dashboard> dashboard) {
    while (dashboard.update(&Model::notify))
        co_await sleep(std::chrono::milliseconds(100));
}

}  // namespace

// Returns at once; `chosen` runs later, in the window, so anything checked before this call may
// have changed by then.
void Dashboard::choose_folder(std::string prompt, Handler<Path> chosen) {
    auto deliver =
        callback_in(window_, [chosen](const Path& folder, Context& context) { chosen(folder, context); });
    // Where the projects are kept: beside the one opened last.
    const Path start = recent_.empty() ? Path() : recent_.front().path.parent_path();
    spawn([=]() mutable -> Task<> {
        const auto folders = co_await app().prompt_for_paths(
            {.files = false, .directories = true, .prompt = prompt, .folder = start});
        // When the dialog is dismissed `chosen` isn't called at all, so a caller must not set
        // state that waits for it.
        if (folders && !folders->empty())
            deliver(folders->front());
    }).detach();
}

// `work` runs off the window's thread and should hold copies of what it needs and leave the
// dashboard alone. `done` gets its result back in the window, where members may be changed.
template <typename Work, typename Done>
void Dashboard::run_job(Work work, Done done) {
    spawn([work, finish = callback_in(window_, done)]() mutable -> Task<> {
        finish(co_await in_blocking_pool(work));
    }).detach();
}

void Dashboard::pick_folder() {
    choose_folder("Open LaTeX project", [this](const Path& folder) { open(folder); });
}

// Three steps in turn: the dialog gives a name and a template, the folder picker gives the parent,
// and the pool creates the project. Parent /home/me/tex and name "thesis" make
// /home/me/tex/thesis, which is opened once it has been created.
void Dashboard::new_project_from(std::size_t template_index, Context& context) {
    auto choose_location = [this](const dashboard::NewProjectChoice& choice) {
        choose_folder("Create project here", [this, choice](const Path& parent) {
            const Path folder = parent / choice.name;
            run_job([=] { return core::templates::create(folder, choice.from); },
                    [=, this](const Result<>& created, Context& context) {
                        if (!report_failure(created, context))
                            open(folder);
                    });
        });
    };
    dashboard::ask_new_project(template_index, context, context.listener(this, choose_location));
}

void Dashboard::ask_rename(const Path& project, Context& context) {
    const std::string name = display_name(project);
    const TextPrompt prompt{
        .title = fmt::format("Rename {}", one_line(name)), .initial_text = name, .ok_label = "Rename"};
    prompt_text(prompt, context,
                [project, self = weak_from(this)](const std::string& typed, Context& context) {
                    // Runs directly and not in the pool, because the prompt needs the answer as
                    // this function's return value: false after a failure, true once renamed.
                    const auto renamed = projects::rename_folder(project, typed);
                    if (report_failure(renamed, context))
                        return false;
                    self.update([&](Dashboard& dashboard) {
                        // Records the path that the rename returned, not the typed text.
                        dashboard.edit_recent([&](Prefs& prefs) { prefs.moved(project, *renamed); });
                    });
                    return true;
                });
}

// Besides answering, it tells the user why nothing happens.
bool Dashboard::refuses_to_move(Context& context) const {
    if (moving_)
        push_notification(context, "Another project is still being moved.");
    return moving_.has_value();
}

void Dashboard::ask_move(const Path& project, Context& context) {
    if (refuses_to_move(context))
        return;
    choose_folder(fmt::format("Move {} here", one_line(display_name(project))),
                  [this, project](const Path& into, Context& context) { move_to(project, into, context); });
}

void Dashboard::move_to(const Path& project, const Path& into, Context& context) {
    // Asked again after `ask_move`, since another move may have begun while the folder picker was
    // open. The same goes for the project having been opened, checked next.
    if (refuses_to_move(context))
        return;
    if (open_project_ == project)
        return push_notification(context, "Close the project before moving it.");
    // Shared between `moving_` and the job, so the worker's reference stays valid even if
    // `moving_` is dropped first.
    const auto progress = std::make_shared<projects::MoveProgress>();
    // Set before the job starts, because `finish` clears it.
    moving_ = {display_name(project), progress, keep_redrawing(weak_from(this))};
    auto finish = [this, project](const Result<projects::Moved>& moved, Context& context) {
        // Cleared before the outcome is looked at, so that a cancelled or failed move also makes
        // way for the next. The redraw then takes the progress off the screen.
        moving_.reset();
        notify();
        // Cancelling arrives as an error too, so it is picked out before `report_failure` would
        // show it as one.
        if (!moved && os::is_cancelled(moved.error()))
            return push_notification(
                context, fmt::format("Move cancelled. {} is still where it was.", display_name(project)));
        if (report_failure(moved, context))
            return;
        edit_recent([&](Prefs& prefs) { prefs.moved(project, moved->path); });
        // A move can succeed and still carry a warning; the list already has the new path by then.
        if (moved->warning)
            push_notification(context, *moved->warning);
    };
    run_job([=] { return projects::move_project(project, into, *progress); }, finish);
}

void Dashboard::ask_trash(const Path& project, Context& context) {
    const ConfirmPrompt prompt{
        .title = fmt::format("Move {} to the Trash?", one_line(display_name(project))),
        .message = fmt::format("{} and everything in it goes to the Trash, where you can put it back. It is "
                               "removed from this list.",
                               project),
        .ok_label = "Move to Trash",
        .destructive = true,
    };
    // Runs once the user confirms. The project leaves the list if the Trash took it, and stays
    // there after a failure.
    auto trash = [this, project] {
        run_job([=] { return projects::move_to_trash(project); },
                [=, this](const Result<>& trashed, Context& context) {
                    if (!report_failure(trashed, context))
                        forget(project);
                });
    };
    confirm(prompt, context, context.listener(this, trash));
}

void Dashboard::reveal(const Path& project, Context& context) {
    // The qualified name is needed: a bare `reveal` would find this member and not the free
    // function.
    application::reveal(project, context);
}

}  // namespace quorbin::application
