#include "app/shell/start.h"

#include "app/common/app_actions.h"
#include "app/languages/languages.h"
#include "app/preferences/appearance.h"
#include "app/preferences/prefs.h"
#include "app/shell/applog.h"
#include "app/shell/icons.h"
#include "app/shell/keymap.h"
#include "app/shell/menus.h"
#include "app/shell/root_view.h"
#include "core/env.h"
#include "core/projects/old_folders.h"
#include "math/cache.h"
#include "os/files.h"
#include "os/system.h"
#include "os/user.h"
#include "platform/entity/global.h"
#include "platform/window/host.h"
#include "platform/window/host_window.h"
#include "support/log.h"
#include "tamsi/component/init.h"
#include "tamsi/component/window/window_ext.h"
#include "tamsi/kit/assets.h"
#include "tamsi/kit/open_window.h"

namespace quorbin::application {

namespace {

/// What lasts as long as the application.
struct Live {
    WindowHandle window;
    WeakEntity<Quorbin> view;
    Subscription on_quit;
    Subscription on_window_closed;
    /// The last of the desktop's requests to open something. Each waits for the one before.
    Task<> opening;
};

/// Runs `command` in the active window, or else the main one, once the action that asks for it has been
/// handled.
auto on_window(Handler<> command) {
    return [command] {
        const WindowHandle active = app().active_window();
        if (Context* window = (active.get() ? active : global<Live>().window).get())
            window->defer(command);
    };
}

void show_about(Context& context) {
    tamsi::open_alert_dialog(context, [](tamsi::AlertDialog& dialog, Context&) {
        dialog.title("Quorbin").description(
            "Version 0.1.0. A LaTeX editor that works on your own files.\nThe libraries it uses are under "
            "Help > Third-Party Notices.");
    });
}

/// Saves the open file before anything goes that holds it. Succeeds when there is none.
Result<> save_open_file() {
    if (const Live* live = try_global<Live>()) {
        if (auto saved = live->view.update(&Quorbin::save_before_leaving))
            return std::move(*saved);
    }
    return {};
}

void quit() {
    const Result<> saved = save_open_file();
    if (saved)
        return app().quit();
    const WindowHandle active = app().active_window();
    if (Context* window = (active.get() ? active : global<Live>().window).get())
        window->defer([error = saved.error()](Context& window) { ask_quit_anyway(error, window); });
}

void close_window(Context& window) {
    // The detached PDF window, which gives the PDF back to the main one.
    if (&window != global<Live>().window.get())
        return window.dispatch_action(CloseFile{});
    if (const Result<> saved = save_open_file(); !saved)
        return ask_quit_anyway(saved.error(), window);
    remember_window(window);
    window.remove_window();
}

void show_notices() {
    const Path file = os::executable_path().value_or("").parent_path().parent_path() /
                      "share/doc/quorbin/THIRD-PARTY-NOTICES.txt";
    if (!os::exists(file))
        return log::warn("{} is not installed", file.filename());
    log::if_failed(with_context(app().desktop().open_path(file, {}), "opening {}", file));
}

void handle_application_actions() {
    app().on_action<ToggleTheme>(appearance::toggle_mode);
    app().on_action<ShowLogs>(on_window(applog::show));
    app().on_action<Quit>(quit);
    // Quitting is the one key that acts while a file panel waits for its answer.
    app().run_over_panels<Quit>();
    app().on_action<BringAllToFront>([] { app().desktop().activate(); });
    app().on_action<Minimize>(on_window([](Context& window) { window.host_window().minimize(); }));
    app().on_action<Zoom>(on_window([](Context& window) { window.host_window().zoom(); }));
    app().on_action<About>(on_window(show_about));
    app().on_action<ShowNotices>(show_notices);
    app().on_action<CloseWindow>(on_window(close_window));
}

void before_quitting() {
    if (const Context* window = global<Live>().window.get())
        remember_window(*window);
    // Whatever started the quit, a signal from outside too, nobody is asked again.
    if (const Live* live = try_global<Live>()) {
        if (const auto saved = live->view.update(&Quorbin::save_or_keep); saved && !*saved)
            log::error("Quit without saving the open file: {}", saved->error().chain());
    }
    Prefs::flush();
}

void quit_after_last_window(WindowId) {
    if (app().windows().empty())
        app().quit();
}

/// Always in the main window, whichever is active.
Task<> open_in_window(Task<> earlier, Path path) {
    co_await std::move(earlier);
    const auto request = co_await in_background([path] { return core::OpenRequest::for_path(path); });
    if (Context* window = global<Live>().window.get()) {
        app().desktop().activate();
        window->host_window().activate();
        global<Live>().view.update(&Quorbin::open, request, *window);
    }
}

/// A plain later start, with nothing to open, brings the program to the front.
void open_urls(const std::vector<std::string>& urls) {
    Task<>& opening = global_mut<Live>().opening;
    if (const auto path = core::open_request::first_file(urls)) {
        opening = open_in_window(std::move(opening), *path);
    } else if (Context* window = global<Live>().window.get(); window && urls.empty()) {
        app().desktop().activate();
        window->host_window().activate();
    }
}

}  // namespace

void prepare_process() {
    os::map_large_blocks_directly();
    const std::vector<std::string> failed_moves = core::old_folders::move_all();
    applog::start();
    for (const std::string& message : failed_moves)
        log::warn("{}", message);
    core::env::fix_path();
    // From here on, the LaTeX queries compile on a worker: that takes longer than Qt takes to start, and the
    // colours of the first file wait for them.
    register_languages();
}

Result<WindowHandle> start(const std::optional<Path>& path) {
    UpdateScope update;
    tamsi::init();
    tamsi::kit::use_assets(icons::own());
    math::cache::prune_in_background();
    appearance::apply_saved();
    handle_application_actions();
    keymap::install();
    menus::install();

    const auto [window, view] =
        TRY(tamsi::open_window<Quorbin>({.bounds = window_state::opening(Prefs::current().window)}));
    set_global(Live{window, view.weak(), app().on_quit(before_quitting),
                    app().on_window_closed(quit_after_last_window)});
    app().host().callbacks.open_urls = open_urls;
    // Told once the window is whole: the notifications live in its root, which the view does not see while
    // it is being made.
    if (auto damage = Prefs::take_damage_notice())
        window.get()->defer(
            [notice = std::move(*damage)](Context& context) { tamsi::push_notification(context, notice); });
    if (path)
        view.update(&Quorbin::open, core::OpenRequest::for_path(*path), *window.get());
    return window;
}

bool finish_process() {
    // Such as the bounds that the PDF window's destructor keeps.
    return Prefs::flush();
}

}  // namespace quorbin::application
