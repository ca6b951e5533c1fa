/*
 * Switches the main window between the dashboard and one project's workspace, with an empty
 * workspace_ standing for the dashboard. Requests to open a project are checked and loaded first,
 * then the current file is saved, and then after_saving runs the callback that replaces or drops
 * the workspace. That switch waits in leaving_ and can find the view or window gone, so it works
 * through weak handles. Closing the window uses the blocking save instead, because the answer
 * whether it may close is needed at once. The render step draws whichever of the two is current
 * and routes the actions to the view, the dashboard or the menu bar.
 */
#include "app/shell/root_view.h"

#include "app/common/app_actions.h"
#include "app/common/dialogs.h"
#include "app/preferences/preferences_dialog.h"
#include "app/preferences/prefs.h"
#include "app/preferences/window_state.h"
#include "app/shell/engine_menu.h"
#include "app/shell/menus.h"
#include "app/shell/shortcuts.h"
#include "app/tex_manager/tex_manager.h"
#include "app/workspace/layout/workspace_layout.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/projects/listing.h"
#include "core/projects/old_folders.h"
#include "os/files.h"
#include "platform/task/task.h"
#include "platform/window/app.h"
#include "platform/window/host_window.h"
#include "support/log.h"
#include "support/strings.h"
#include "tamsi/component/dialog/alert_dialog.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application {

using core::projects::display_name;

namespace {

/// The error is a sentence for the user.
Result<core::Project> load(const Path& folder) {
    // This test comes first so that a missing folder gets its own sentence instead of whatever
    // error opening it would give.
    if (!os::is_folder(folder))
        return fail("{} was not found at {}. It may have been moved or deleted.", display_name(folder),
                    folder);
    // Asked before Project::open, so a folder that is too broad is turned down without being
    // opened as a project.
    if (core::open_request::too_broad(folder))
        return fail(
            "{} holds far more than one document, so it can't be a project. Open a project folder inside it.",
            folder);
    auto project = TRY(with_context(core::Project::open(folder), "Can't open {}", folder));
    core::old_folders::project(project.root());
    return project;
}

/// The project path of `file` in `folder`, if it lies in the project at `root`.
std::optional<std::string> inside(const Path& root, const Path& folder, std::string_view file) {
    // Works on the text of the paths alone, without following links on disk. With root /p, folder
    // /p/ch and file ../a.tex, the joined path is /p/a.tex and the result is "a.tex". An absolute
    // `file` replaces `folder` in the join.
    const Path joined = (folder / file).lexically_normal();
    const Path relative = joined.lexically_relative(root);
    // An empty result means that no relative path exists, as between an absolute and a relative
    // one. A leading ".." means the file lies outside the root. The whole first component is
    // compared, so a file named "..notes.tex" still counts as inside.
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    // The generic form has forward slashes on every platform.
    return relative.generic_string();
}

/// Runs `then` once `save` is done, if the view and its window are still there; a failed save keeps the
/// project open and says so. What was typed while the save was on its way is saved too, just before `then`
/// drops the workspace that holds it.
Task<> after_saving(Task<Result<>> save, WeakEntity<Quorbin> view, WindowHandle window,
                    std::move_only_function<void(Quorbin&, Context&)> then) {
    Result<> saved = co_await std::move(save);
    // Looked up only after the wait, since the window may have closed while the save ran.
    Context* context = window.get();
    if (!context)
        co_return;
    // The last save, the check and `then` run in one update without a co_await between them, so
    // nothing can be typed after that save and before the switch.
    view.update([&](Quorbin& root) {
        // Skipped when the background save failed, so the message below reports that first error.
        if (saved)
            saved = root.save_before_leaving();
        if (!saved) {
            return tamsi::push_notification(*context,
                                            fmt::format("Couldn't save the open file, so the project "
                                                        "stays open: {}",
                                                        saved.error().chain()));
        }
        then(root, *context);
    });
}

/// Room for the menu bar and for every pane that shows, each at its least size.
Size least_window_size(const Entity<Workspace>& workspace, const Context& context) {
    // Starts from the smallest size allowed at all, which is also the answer on the dashboard. A
    // workspace can only raise it, width and height each on its own. The bar's height is given in
    // rems, so the result also changes with the window's rem size.
    Size least = window_state::smallest_size;
    if (workspace) {
        const Size inside = min_workspace_size(*workspace, context);
        least.width = std::max(least.width, inside.width);
        least.height = std::max(least.height, inside.height + menu_bar_height.to_pixels(context.rem_size()));
    }
    return least;
}

// Handed to cached() with the workspace, to make it as large as the content box around it.
LayoutStyle filling() {
    LayoutStyle style;
    style.size.width = full_length;
    style.size.height = full_length;
    return style;
}

// Without growing or shrinking, the bar keeps its height however small the window gets, and the
// content below takes up the difference.
LayoutStyle menu_bar_style() {
    LayoutStyle style;
    style.size.width = full_length;
    style.size.height = menu_bar_height;
    style.flex_grow = 0;
    style.flex_shrink = 0;
    return style;
}

}  // namespace

// Wires up the events that reach the view from outside its own drawing: the dashboard's requests,
// changes of the window's bounds, and the two ways the window can end. The window callbacks hold
// the view weakly, so they don't keep it alive.
Quorbin::Quorbin(Context& context)
    : menu_bar_(make_entity<MenuBarView>()), dashboard_(make_entity<Dashboard>(context)) {
    context.host_window().set_title("Quorbin");
    keep(subscribe_in<core::OpenRequest>(context.handle(), dashboard_, &Quorbin::open));
    keep(subscribe<RecentProjectsChanged>(dashboard_, menus::install));
    // Moving or resizing a window reports many bounds in a row. Each report puts a new half-second
    // wait into bounds_task_ in place of the one before, so the bounds are stored once things
    // settle.
    keep(context.observe_bounds(context.listener(this, [this](Context& context) {
        bounds_task_ = after(std::chrono::milliseconds(500), callback_in(context.handle(), remember_window));
    })));
    // Returning false keeps the window open. The update gives an empty optional when the view is
    // already gone. Then there is nothing left to save, and the window may close.
    context.on_should_close([view = weak_from(this)](Context& window) {
        const auto saved = view.update(&Quorbin::save_before_leaving);
        if (saved && !*saved) {
            ask_quit_anyway(saved->error(), window);
            return false;
        }
        remember_window(window);
        return true;
    });
    // The window is already lost here, so there is no closing to refuse and no place for a
    // question. That is why this calls save_or_keep, and a failure goes to the log.
    context.on_lost([view = weak_from(this)](Context& window) {
        const auto saved = view.update(&Quorbin::save_or_keep);
        if (saved && !*saved)
            log::error("The window was destroyed before the open file could be saved: {}",
                       saved->error().chain());
        remember_window(window);
    });
}

Quorbin::~Quorbin() = default;

// Tries the cheapest way first: a file of the open project, then a project with nothing open
// before it, then a change of project after a save. A request that can't be loaded leaves the
// current workspace as it was.
void Quorbin::open(const core::OpenRequest& request, Context& context) {
    if (workspace_ && request.file) {
        // The path is taken relative to the open root, not to the request's folder. With /p open,
        // a request for a.tex in /p/ch shows "ch/a.tex" without loading a project.
        if (auto file = inside(workspace_->project->root(), request.folder, *request.file))
            return show_file(file, context);
    }
    // Loaded before the save starts, so that a bad request costs the user nothing but a message.
    auto project = load(request.folder);
    if (!project)
        return tamsi::push_notification(context, project.error().chain());
    if (!workspace_)
        return show_project(std::move(*project), request.file, context);
    // The project is already on screen. Going on would build a second workspace for it and drop
    // the one in use.
    if (workspace_->project->root() == project->root())
        return;
    // The loaded project moves into the callback, since the save may end long after this call has
    // returned. The callback is mutable so that it can move the project on, which works because it
    // runs only once.
    leaving_ = after_saving(
        save_open_file(), weak_from(this), context.handle(),
        [project = std::move(*project), file = request.file](Quorbin& root, Context& context) mutable {
            root.show_project(std::move(project), file, context);
        });
}

// Assigning workspace_ drops the workspace that was there, so callers must have saved its file.
// The root is read for the recent projects and the dashboard first, because the project is moved
// away when the workspace is made.
void Quorbin::show_project(core::Project project, std::optional<std::string> file, Context& context) {
    dashboard_.update([&](Dashboard& dashboard) {
        dashboard.edit_recent([&](Prefs& prefs) { prefs.opened(project.root()); });
        dashboard.showing_project(project.root());
    });
    workspace_ = make_entity<Workspace>(std::move(project), Prefs::current(), context, std::move(file));
    notify();
}

// Does nothing without a workspace or a file.
void Quorbin::show_file(const std::optional<std::string>& file, Context& context) {
    if (workspace_ && file)
        workspace_.update(
            [&](Workspace& open) { open.open_at(SharedString(*file), std::nullopt, true, context); });
}

// Only starts the save. The workspace stays on screen and can be edited until the callback runs.
// From the dashboard the save succeeds at once, and the callback runs all the same.
void Quorbin::show_projects(Context& context) {
    leaving_ = after_saving(save_open_file(), weak_from(this), context.handle(),
                            [](Quorbin& root, Context& context) {
                                // From here the project is gone, so the engine menu and the "Auto
                                // Compile" item, which live outside this view, have to be told
                                // separately.
                                root.workspace_ = {};
                                engine_menu::show(std::nullopt);
                                menus::show_auto_compile(false);
                                root.dashboard_.update([&](Dashboard& dashboard) {
                                    dashboard.showing_project(std::nullopt);
                                    dashboard.reappear(context);
                                });
                                root.notify();
                            });
}

// Goes back one level per call: with a file open, the first call closes the file, the next leaves
// the project, and a third, on the dashboard, closes the window.
void Quorbin::close_file(Context& context) {
    // Sent as an action rather than closing the window here, so that it goes through the
    // application's CloseWindow handler, which stores the bounds first.
    if (!workspace_)
        return context.dispatch_action(CloseWindow{});
    // The monostate alternative means that no document is open in the workspace.
    if (std::holds_alternative<std::monostate>(workspace_->document()))
        return show_projects(context);
    workspace_.update(&Workspace::save_and_close, context);
}

// The ready task lets after_saving await the result in the same way with or without a project.
Task<Result<>> Quorbin::save_open_file() {
    if (!workspace_)
        return Task<Result<>>::ready(Result<>());
    return workspace_.update(&Workspace::save);
}

Result<> Quorbin::save_before_leaving() {
    if (!workspace_)
        return {};
    return workspace_.update(&Workspace::save_now);
}

// A failure can only come from a workspace, as save_before_leaving succeeds without one. So
// workspace_ is set wherever keep_unsaved is called.
Result<> Quorbin::save_or_keep() {
    auto saved = save_before_leaving();
    if (saved)
        return saved;
    // The text must not go with the program.
    if (auto kept = workspace_.update(&Workspace::keep_unsaved); kept)
        log::warn("The open file could not be saved, so its text is kept in the project's history");
    else
        log::error("History couldn't keep the text of the open file: {}", kept.error().chain());
    // Still the save's failure, even when the history took the text, so that the caller knows the
    // file on disk is behind.
    return saved;
}

// Tests the folder itself before open does, because a missing recent project should bring an offer
// to remove it, not just a message.
void Quorbin::open_recent(const Path& folder, Context& context) {
    if (os::is_folder(folder))
        return open({folder}, context);
    const ConfirmPrompt prompt{
        .title = fmt::format("{} was not found", one_line(display_name(folder))),
        .message = fmt::format("There is no folder at {}. It may have been moved or deleted. Remove it from "
                               "the recent projects?",
                               folder),
        .ok_label = "Remove",
    };
    confirm(prompt, context,
            context.listener(dashboard_, [folder](Dashboard& dashboard) { dashboard.forget(folder); }));
}

void Quorbin::open_preferences(Context& context) {
    preferences::FontSizeTaker project;
    if (workspace_) {
        // The weak handle lets the dialog outlive the workspace. After a change of project, a new
        // size has no effect on the project that was left.
        project = [workspace = workspace_.weak()](float size, Context& window) {
            return workspace.update([&](Workspace& open) {
                // Changes a copy and sets it back whole, so the other view settings stay as they
                // are.
                ViewPrefs view = open.view();
                view.font_size = size;
                open.set_view(view, window);
            });
        };
    }
    preferences::open(context, std::move(project));
}

Element Quorbin::render(Context& context) {
    // On the dashboard the focus goes to it when nothing else has it. With a workspace open this
    // is left alone.
    if (!workspace_ && !context.focused())
        dashboard_.update(&Dashboard::focus, context);
    auto clear_recent = [](Dashboard& dashboard) {
        dashboard.edit_recent([](Prefs& prefs) { prefs.recent.clear(); });
    };
    // Set again on each render, since both the panes shown and the rem size can change.
    context.set_min_size(least_window_size(workspace_, context));
    // A flex child does not normally shrink below its content. The zero minimum lets this one do
    // so, so that tall content can't push past the window's bottom edge.
    Div content = div().flex_1().min_h(0_px);
    // The workspace draws on its own, so that its frame stays as it was while only the editor in it changes.
    if (workspace_)
        content.child(cached(workspace_, filling()));
    else
        content.child(dashboard_);
    // The dashboard's actions work over an open project too, because dashboard_ lives on while it
    // isn't drawn.
    return v_flex()
        .size_full()
        .bg(tamsi::theme().tokens.background.background)
        .on_action<OpenProject>(context.listener(dashboard_, &Dashboard::pick_folder))
        .on_action<OpenRecent>(
            context.listener(this, [this](const OpenRecent& action,
                                          Context& context) { open_recent(action.folder, context); }))
        .on_action<ClearRecent>(context.listener(dashboard_, clear_recent))
        .on_action<NewProject>(
            context.listener(dashboard_, [](Dashboard& dashboard,
                                            Context& context) { dashboard.new_project_from(0, context); }))
        .on_action<ShowProjects>(context.listener(this, &Quorbin::show_projects))
        .on_action<CloseFile>(context.listener(this, &Quorbin::close_file))
        .on_action<ShowShortcuts>(shortcuts::open)
        .on_action<preferences::OpenPreferences>(context.listener(this, &Quorbin::open_preferences))
        .on_action<tex_manager::OpenTexManager>(tex_manager::open)
        .on_action<OpenMenuBar>(context.listener(
            menu_bar_, [](MenuBarView& bar, Context& context) { bar.open_from_keyboard(0, context); }))
        .child(cached(menu_bar_, menu_bar_style()))
        .child(std::move(content));
}

void remember_window(const Context& window) {
    const HostWindow& host = window.host_window();
    WindowBounds place = host.window_bounds();
    // Takes the window's frame off the size, so that the content's size is what gets stored. With
    // outer bounds of 1020 by 740 and content of 1000 by 700, the frame is 20 by 40, and a window
    // size of 1020 by 740 is kept as 1000 by 700.
    place.bounds.size = place.bounds.size - (host.bounds().size - host.content_size());
    Prefs::edit([&](Prefs& prefs) { window_state::remember(prefs.window, place); });
}

// Returns at once in both forms, and the answer arrives later. Quitting from here still runs the
// application's quit handler, which tries save_or_keep once more.
void ask_quit_anyway(const Error& error, Context& window) {
    // The one question, whether the window draws it or, over a file panel, the desktop asks it.
    constexpr const char* title = "Couldn't save the open file";
    constexpr const char* keep_editing = "Keep editing";
    constexpr const char* quit_anyway = "Quit anyway";
    const std::string message =
        fmt::format("{}. Quitting now loses the edits made since the last save.", error.chain());
    if (app().file_panel_open()) {
        // A dialog drawn in the window would lie under the panel, which holds the keyboard and the pointer
        // until it is answered; the desktop's own question stands above it.
        auto answer = window.prompt({
            .level = PromptLevel::Warning,
            .message = title,
            .detail = message,
            .answers = {keep_editing, quit_anyway},
            // Escape must not throw the unsaved edits away.
            .escape_answer = 0,
        });
        return spawn([answer = std::move(answer)]() mutable -> Task<> {
                   // The answer is an index into `answers`, so 1 is "Quit anyway". Changing the
                   // order of that list means changing this number and escape_answer too.
                   if (co_await std::move(answer) == 1)
                       app().quit();
               })
            .detach();
    }
    // Quitting sits on the OK button and editing on the cancel button, so dismissing the dialog by
    // cancelling keeps the program running.
    tamsi::open_alert_dialog(window, [message](tamsi::AlertDialog& dialog, Context&) {
        dialog.title(title)
            .description(message)
            .ok_text(quit_anyway)
            .ok_variant(tamsi::ButtonVariant::Danger)
            .show_cancel()
            .cancel_text(keep_editing)
            .on_ok([](Context&) {
                app().quit();
                return true;
            });
    });
}

}  // namespace quorbin::application
