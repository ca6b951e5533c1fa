/*
 * Holds the state of the TeX dialog and starts its background work: the probe for tools and the
 * package search. Each runs in the blocking pool and hands its result to a callback, which stores
 * it and has the view redrawn. The package manager comes from the probe's tools, so searches and
 * installs do nothing until one is found. Installs go through the application's shared record.
 */
#include "app/tex_manager/tex_manager_view.h"

#include "app/tex_manager/tex_manager.h"
#include "platform/window/context.h"
#include "support/strings.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::tex_manager {

using tamsi::base::input::InputBaseState;
using tamsi::base::input::InputEvent;

namespace {

constexpr float dialog_width = 640;

}  // namespace

TexManagerView::TexManagerView(Context& context)
    : search_input_(tamsi::base::input::make_input(
          context, {.placeholder = "Search TeX packages (e.g. tcolorbox, booktabs)…"})),
      installs_(installs()) {
    keep(subscribe<InputEvent>(search_input_, [this](const InputEvent& event) {
        if (event.kind == InputEvent::PressEnter)
            run_search();
    }));
    // Jobs may also start or end through another window or a compile log, and the rows here must
    // follow them.
    keep(observe(installs_, [this] { notify(); }));
    refresh();
}

void TexManagerView::refresh() {
    // Set before the task starts, so the next draw already shows the probe and disables Refresh.
    probing_ = true;
    notify();
    auto show = callback([this](std::vector<ToolStatus> tools) {
        tools_ = std::move(tools);
        probing_ = false;
        notify();
    });
    probe_task_ = spawn([show]() mutable -> Task<> {
        show(co_await in_blocking_pool(
            [](std::stop_token stop) { return core::tex_install::probe_engines(stop); }));
    });
}

void TexManagerView::run_search() {
    const auto manager = this->manager();
    const std::string query(trim(search_input_->value()));
    // Leaves the earlier results and error as they are. Enter also gets here during a search, when
    // the button is disabled, and then starts a new one.
    if (!manager || query.empty())
        return;
    searching_ = true;
    searched_ = true;
    search_error_.reset();
    notify();
    auto show = callback([this](Result<std::vector<PackageInfo>> found) {
        searching_ = false;
        if (found) {
            results_ = std::move(*found);
            search_error_.reset();
        } else {
            // Old results must not stay below the error, as if they answered the new query.
            results_.clear();
            search_error_ = found.error().message();
        }
        notify();
    });
    // Replacing the task stops the search before, killing its package manager.
    search_task_ = spawn([show, manager = *manager, query]() mutable -> Task<> {
        show(co_await in_blocking_pool([manager, query](std::stop_token stop) {
            core::packages::ProcessRunner runner(std::move(stop));
            return core::packages::search_packages(runner, manager, query);
        }));
    });
}

void TexManagerView::start_install(const std::string& package, Context& context) {
    if (const auto manager = this->manager())
        installs_.update(&Installs::start, *manager, Wanted::package(package), context.handle());
}

void TexManagerView::cancel_install(const std::string& package) {
    installs_.update(&Installs::cancel, Wanted::package(package));
}

std::optional<Manager> TexManagerView::manager() const {
    return core::tex_install::package_manager_from_probe(tools_);
}

void TexManagerView::show_tab(Tab tab) {
    tab_ = tab;
    notify();
}

void open(Context& context) {
    const auto view = make_entity<TexManagerView>(context);
    tamsi::open_dialog(context, [view](tamsi::Dialog& dialog, Context&) {
        dialog.title("TeX Engines & Packages").width(dialog_width).child(view);
    });
}

}  // namespace quorbin::application::tex_manager
