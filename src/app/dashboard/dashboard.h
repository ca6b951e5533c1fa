#pragma once

#include "app/preferences/prefs.h"
#include "core/projects/folder_copy.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/input/state.h"

#include <set>

namespace quorbin::tamsi {
class PopupMenu;
}

namespace quorbin::application {

struct RecentProjectsChanged {};

/// The recent projects, and all that can be done to a project without opening it. Emits `core::OpenRequest`
/// when the user wants one opened, and `RecentProjectsChanged`.
class Dashboard final : public View {
public:
    explicit Dashboard(Context& context);

    /// Every change of the recent projects goes through this.
    void edit_recent(FunctionRef<void(Prefs&)> change);
    void forget(const Path& project);

    /// Gives the focus to the search field, if there is anything to search.
    void focus(Context& context);
    /// Takes the focus, and catches up with what happened on disk while it was not shown.
    void reappear(Context& context);

    /// The project that the window shows in place of the dashboard, which must not be moved meanwhile.
    void showing_project(std::optional<Path> root) { open_project_ = std::move(root); }

    void pick_folder();
    void new_project_from(std::size_t template_index, Context& context);

    Element render(Context& context) override;

private:
    struct Moving {
        std::string name;
        std::shared_ptr<core::projects::MoveProgress> progress;
        /// Redraws while the move lasts.
        Task<> ticker;
    };

    // dashboard.cpp
    std::vector<RecentProject> matches() const;
    void on_search_event(const tamsi::base::input::InputEvent& event);
    void clear_search(Context& context);
    void move_selection(int step, Context& context);
    void open(const Path& project);
    void recheck_tex();
    /// Opens the TeX manager, and looks for an engine as long as it is open.
    void open_tex_setup(Context& context);
    void refresh_recent_exists();

    // project_actions.cpp
    void choose_folder(std::string prompt, Handler<Path> chosen);
    /// Runs `work` off the main thread, and then `done(result, context)`, if this is still there.
    template <typename Work, typename Done>
    void run_job(Work work, Done done);
    void ask_rename(const Path& project, Context& context);
    void ask_move(const Path& project, Context& context);
    bool refuses_to_move(Context& context) const;
    void move_to(const Path& project, const Path& into, Context& context);
    void ask_trash(const Path& project, Context& context);
    void reveal(const Path& project, Context& context);

    // dashboard_render.cpp
    Element render_header(Context& context);
    Element render_move(Context& context);
    Element render_footer();
    Element render_body(Context& context);
    Element render_row(std::size_t index, const RecentProject& project, bool selected, Context& context);
    void project_menu(tamsi::PopupMenu& menu, const Path& project);

    WindowHandle window_;
    FocusHandle focus_ = FocusHandle::create();
    Entity<tamsi::base::input::InputBaseState> search_;
    std::vector<RecentProject> recent_;
    /// Those whose folders the last check did not find.
    std::set<Path> missing_;
    Task<> exists_task_;
    Task<> tex_setup_task_;
    /// Among the matches. It may lie past the last.
    std::size_t selected_ = 0;
    ScrollHandle list_scroll_;
    std::optional<Moving> moving_;
    std::optional<Path> open_project_;
    bool tex_missing_ = false;
};

}  // namespace quorbin::application
