/*
 * Keeps the recent projects, the search over them and the check for a TeX engine up to date, and
 * turns the user's choice into an open request. `recent_` is a copy of the stored list, which
 * `edit_recent` replaces after each change, and `matches` filters it anew whenever rows are
 * needed. `selected_` counts rows of that filtered list, so its readers clamp it first.
 */
#include "app/dashboard/dashboard.h"

#include "app/tex_manager/installs.h"
#include "app/tex_manager/tex_manager.h"
#include "core/projects/listing.h"
#include "core/projects/open_request.h"
#include "os/files.h"
#include "os/search_path.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_state.h"

namespace quorbin::application {

using namespace tamsi::base::input;

namespace {

/// How often an open TeX manager is asked whether an engine has come.
constexpr auto tex_poll_interval = std::chrono::milliseconds(250);

}  // namespace

Dashboard::Dashboard(Context& context)
    : window_(context.handle()),
      search_(make_input(context, {.placeholder = "Search projects by name or path"})),
      recent_(Prefs::current().recent) {
    keep(subscribe<InputEvent>(search_, &Dashboard::on_search_event));
    // Catches an engine that was installed from elsewhere while another window was in front.
    keep(context.observe_activation(context.listener(this, &Dashboard::recheck_tex)));
    // An install may have brought an engine.
    keep(observe(tex_manager::installs(), &Dashboard::recheck_tex));
    reappear(context);
}

void Dashboard::focus(Context& context) {
    // With no recent projects the search field is not drawn, so the dashboard's own handle takes
    // the focus.
    recent_.empty() ? context.focus(focus_) : search_.update(&InputBaseState::focus);
}

void Dashboard::reappear(Context& context) {
    selected_ = 0;
    recheck_tex();
    refresh_recent_exists();
    focus(context);
    notify();
}

void Dashboard::edit_recent(FunctionRef<void(Prefs&)> change) {
    auto prefs = Prefs::edit(change);
    if (!prefs)
        return;
    // Compared before `recent_` is replaced: forgetting the last project gives false != true, so
    // the focus moves off the vanishing field. `focus` must run after the replacement, because it
    // looks at `recent_`.
    const bool search_comes_or_goes = recent_.empty() != prefs->recent.empty();
    recent_ = std::move(prefs->recent);
    if (Context* window = window_.get(); window && search_comes_or_goes && focus_.contains_focused(*window))
        focus(*window);
    refresh_recent_exists();
    emit(RecentProjectsChanged{});
    notify();
}

void Dashboard::forget(const Path& project) {
    edit_recent([&](Prefs& prefs) { prefs.forget(project); });
}

void Dashboard::refresh_recent_exists() {
    // A folder on a server that does not answer can take long.
    auto find_missing = [projects = recent_] {
        std::set<Path> missing;
        for (const RecentProject& project : projects) {
            if (!os::is_folder(project.path))
                missing.insert(project.path);
        }
        return missing;
    };
    auto show = callback([this](std::set<Path> missing) {
        if (std::exchange(missing_, missing) != missing)
            notify();
    });
    // The worker reads its own copy of the list. Storing the task replaces an earlier check that
    // is still under way.
    exists_task_ = spawn([=]() mutable -> Task<> { show(co_await in_blocking_pool(find_missing)); });
}

void Dashboard::recheck_tex() {
    constexpr std::string_view engines[] = {"tectonic", "pdflatex", "xelatex", "lualatex"};
    const bool missing = std::ranges::none_of(
        engines, [](std::string_view name) { return os::find_in_path(name).has_value(); });
    // The TeX manager's polling gets here every 250 ms, so a redraw is asked for just when the
    // answer has changed. One engine of the four is enough.
    if (std::exchange(tex_missing_, missing) != missing)
        notify();
}

void Dashboard::open_tex_setup(Context& context) {
    tex_manager::open(context);
    tex_setup_task_ = spawn([dashboard = weak_from(this), window = context.handle()]() -> Task<> {
        for (bool open = true; open;) {
            co_await sleep(tex_poll_interval);
            const bool alive = window.update([&](Context& context) {
                const auto layers = tamsi::WindowState::find(context);
                open = layers && layers->topmost_dialog().has_value();
            });
            // Ends the polling when the window or the dashboard is gone; the second test is also
            // the recheck itself.
            if (!alive || !dashboard.update(&Dashboard::recheck_tex))
                co_return;
        }
        dashboard.update(&Dashboard::recheck_tex);
    });
}

std::vector<RecentProject> Dashboard::matches() const {
    std::vector<RecentProject> found = recent_;
    std::erase_if(found, [query = search_->value()](const RecentProject& project) {
        return !core::projects::matches(project.path, query);
    });
    return found;
}

void Dashboard::on_search_event(const InputEvent& event) {
    if (event.kind == InputEvent::Change) {
        selected_ = 0;
        notify();
    } else if (const auto found = matches(); event.kind == InputEvent::PressEnter && !found.empty()) {
        // The one that is highlighted.
        open(found[std::min(selected_, found.size() - 1)].path);
    }
}

void Dashboard::clear_search(Context& context) {
    search_.update([](InputBaseState& field) {
        field.change_text(TextReplacement::whole(""), ChangeOptions::program());
        scroll_to_with_padding(field, 0);
    });
    focus(context);
}

void Dashboard::move_selection(int step, Context& context) {
    context.stop_propagation();
    const std::size_t count = matches().size();
    if (count == 0)
        return;
    // Adding `count` first lets a step of -1, which wraps as unsigned, come out right: row 0 of 3
    // gives 0 + 3 - 1 = 2, the last row, and row 2 with step 1 gives 6 % 3 = 0.
    selected_ = (std::min(selected_, count - 1) + count + static_cast<std::size_t>(step)) % count;
    list_scroll_.scroll_to_item(selected_);
    notify();
}

void Dashboard::open(const Path& project) {
    selected_ = 0;
    emit(core::OpenRequest{project});
}

}  // namespace quorbin::application
