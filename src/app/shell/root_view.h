#pragma once

#include "app/dashboard/dashboard.h"
#include "app/shell/menu_bar_view.h"
#include "core/projects/open_request.h"

namespace quorbin::core {
class Project;
}

namespace quorbin::application {

class Workspace;

/// The content of the main window: the menu bar over the dashboard, or over the open project's workspace in
/// its place. Every way into a project ends here, and every way out of one saves its open file first.
class Quorbin final : public View {
public:
    explicit Quorbin(Context& context);
    ~Quorbin() override;

    /// Opens the request's project in this window, after saving the open file of another one, or tells the
    /// user why it cannot be opened. A file of the project already open is shown in it.
    void open(const core::OpenRequest& request, Context& context);
    /// Back to the dashboard, once the open file is saved.
    void show_projects(Context& context);
    /// Closes the open file, or with none the project, or on the dashboard the window.
    void close_file(Context& context);
    /// Saves the open file and waits for the write; succeeds when no project is open.
    Result<> save_before_leaving();
    /// For leaving when nobody can be asked any more: saves the open file and waits for the write, or else
    /// keeps its text in the project's history and gives the save's failure.
    Result<> save_or_keep();

    const Entity<Workspace>& workspace() const { return workspace_; }

    Element render(Context& context) override;

private:
    void open_recent(const Path& folder, Context& context);
    /// The dialog's font size goes to the open project's editors, if there is one.
    void open_preferences(Context& context);
    /// Shows the project with `file` open, or else its main document.
    void show_project(core::Project project, std::optional<std::string> file, Context& context);
    void show_file(const std::optional<std::string>& file, Context& context);
    /// Saves the open file in the background; succeeds at once when no project is open.
    Task<Result<>> save_open_file();

    Entity<MenuBarView> menu_bar_;
    Entity<Dashboard> dashboard_;
    Entity<Workspace> workspace_;
    Task<> leaving_;
    Task<> bounds_task_;
};

/// Stores where the main window is, for the next start.
void remember_window(const Context& window);

/// Offers to quit although the open file could not be saved.
void ask_quit_anyway(const Error& error, Context& window);

}  // namespace quorbin::application
