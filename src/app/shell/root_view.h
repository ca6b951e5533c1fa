#pragma once

#include "app/dashboard/dashboard.h"
#include "app/shell/menu_bar_view.h"
#include "core/projects/open_request.h"

namespace quorbin::application {

/// The content of the main window: the menu bar over the dashboard. Every way into a project ends here.
class Quorbin final : public View {
public:
    explicit Quorbin(Context& context);

    /// Makes the folder the most recent project, or tells the user why it cannot be one.
    void open(const core::OpenRequest& request, Context& context);

    Element render(Context& context) override;

private:
    void open_recent(const Path& folder, Context& context);

    Entity<MenuBarView> menu_bar_;
    Entity<Dashboard> dashboard_;
    Task<> bounds_task_;
};

/// Stores where the main window is, for the next start.
void remember_window(const Context& window);

}  // namespace quorbin::application
