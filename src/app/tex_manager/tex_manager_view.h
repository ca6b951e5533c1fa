#pragma once

#include "app/tex_manager/installs.h"
#include "core/toolchain/probe.h"
#include "platform/element/div.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application::tex_manager {

using core::packages::PackageInfo;
using core::tex_install::ToolStatus;

/// The content of the TeX manager dialog: the TeX tools found in PATH with a guide to installing TeX, and a
/// search of the package manager's catalogue whose packages install through `Installs`.
class TexManagerView final : public View {
public:
    enum class Tab { Engines, Packages };

    /// Starts looking for the tools at once.
    explicit TexManagerView(Context& context);

    /// Looks for the tools again; a probe still running is dropped.
    void refresh();
    /// Searches the catalogue for the search field's text, in place of a search still running. Does nothing
    /// without a package manager or a query.
    void run_search();
    void start_install(const std::string& package, Context& context);
    void cancel_install(const std::string& package);

    Element render(Context& context) override;

private:
    /// Chosen from the tools anew each time, so that it follows the last probe.
    std::optional<Manager> manager() const;
    void show_tab(Tab tab);

    // tex_manager_render.cpp
    Element render_header(Context& context);
    Element render_engines(Context& context);
    Element render_tool(std::size_t index, const ToolStatus& tool);
    Element render_install_guide(Context& context);
    Element render_packages(Context& context);
    Element render_no_manager(Context& context);
    Element render_results(Context& context);
    Element render_result(std::size_t index, const PackageInfo& package, bool any_running, Context& context);

    std::vector<ToolStatus> tools_;
    std::vector<PackageInfo> results_;
    /// Dropping either task stops its work, and its result is never shown.
    Task<> probe_task_;
    Task<> search_task_;
    /// The last search's, which then found nothing.
    std::optional<std::string> search_error_;
    Entity<tamsi::base::input::InputBaseState> search_input_;
    Entity<Installs> installs_;
    Tab tab_ = Tab::Engines;
    bool probing_ = false;
    bool guide_open_ = true;
    bool searching_ = false;
    bool searched_ = false;
};

}  // namespace quorbin::application::tex_manager
