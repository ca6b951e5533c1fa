#include "app/shell/root_view.h"

#include "app/common/dialogs.h"
#include "app/preferences/preferences_dialog.h"
#include "app/shell/actions.h"
#include "app/shell/menus.h"
#include "app/shell/shortcuts.h"
#include "core/project/project.h"
#include "core/projects/listing.h"
#include "core/projects/old_folders.h"
#include "os/files.h"
#include "platform/window/host_window.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application {

using core::projects::display_name;

namespace {

/// The error is a sentence for the user.
Result<core::Project> load(const Path& folder) {
    if (!os::is_folder(folder))
        return fail("{} was not found at {}. It may have been moved or deleted.", display_name(folder),
                    folder);
    if (core::open_request::too_broad(folder))
        return fail(
            "{} holds far more than one document, so it can't be a project. Open a project folder inside it.",
            folder);
    auto project = TRY(with_context(core::Project::open(folder), "Can't open {}", folder));
    core::old_folders::project(project.root());
    return project;
}

}  // namespace

Quorbin::Quorbin(Context& context)
    : menu_bar_(make_entity<MenuBarView>()), dashboard_(make_entity<Dashboard>(context)) {
    context.host_window().set_title("Quorbin");
    keep(subscribe_in<core::OpenRequest>(context.handle(), dashboard_, &Quorbin::open));
    keep(subscribe<RecentProjectsChanged>(dashboard_, menus::install));
    keep(context.observe_bounds(context.listener(this, [this](Context& context) {
        bounds_task_ = after(std::chrono::milliseconds(500), callback_in(context.handle(), remember_window));
    })));
    context.on_should_close([](Context& window) {
        remember_window(window);
        return true;
    });
}

void Quorbin::open(const core::OpenRequest& request, Context& context) {
    const auto project = load(request.folder);
    if (!project)
        return tamsi::push_notification(context, project.error().chain());
    dashboard_.update([&](Dashboard& dashboard) {
        dashboard.edit_recent([&](Prefs& prefs) { prefs.opened(project->root()); });
    });
}

void Quorbin::open_recent(const Path& folder, Context& context) {
    if (os::is_folder(folder))
        return open({folder}, context);
    const ConfirmPrompt prompt{
        .title = fmt::format("{} was not found", display_name(folder)),
        .message = fmt::format("There is no folder at {}. It may have been moved or deleted. Remove it from "
                               "the recent projects?",
                               folder),
        .ok_label = "Remove",
    };
    confirm(prompt, context,
            context.listener(dashboard_, [folder](Dashboard& dashboard) { dashboard.forget(folder); }));
}

Element Quorbin::render(Context& context) {
    if (!context.focused())
        dashboard_.update(&Dashboard::focus, context);
    auto clear_recent = [](Dashboard& dashboard) {
        dashboard.edit_recent([](Prefs& prefs) { prefs.recent.clear(); });
    };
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
        .on_action<ShowProjects>(context.listener(dashboard_, &Dashboard::reappear))
        .on_action<CloseFile>([](Context& context) { context.dispatch_action(CloseWindow{}); })
        .on_action<ShowShortcuts>(shortcuts::open)
        .on_action<preferences::OpenPreferences>([](Context& context) { preferences::open(context); })
        .on_action<OpenMenuBar>(context.listener(
            menu_bar_, [](MenuBarView& bar, Context& context) { bar.open_from_keyboard(0, context); }))
        .child(menu_bar_)
        .child(div().flex_1().min_h(0_px).child(dashboard_));
}

void remember_window(const Context& window) {
    const HostWindow& host = window.host_window();
    WindowBounds place = host.window_bounds();
    place.bounds.size = place.bounds.size - (host.bounds().size - host.content_size());
    Prefs::edit([&](Prefs& prefs) { window_state::remember(prefs.window, place); });
}

}  // namespace quorbin::application
