/*
 * Links a workspace to the application's shared record of installs. render_install turns a card's
 * hint into a row whose buttons act on that record; the record's change then makes follow_installs
 * redraw the workspace, and the row shows the new state.
 */
#include "app/workspace/install/install.h"

#include "app/tex_manager/installs.h"
#include "app/workspace/compile/outcome.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/install/install_row.h"
#include "app/workspace/workspace.h"
#include "core/logs/report.h"

namespace quorbin::application::install {

using tex_manager::Wanted;

// Each call keeps two more subscriptions, so one call per workspace is enough.
void follow_installs(Workspace& workspace) {
    workspace.keep(workspace.observe(tex_manager::installs(), [](Workspace& self) { self.notify(); }));
    workspace.keep(workspace.subscribe<compile::CompileStarted>(
        entity_from(&workspace), [](Workspace& self, compile::CompileStarted) {
            tex_manager::installs().update(&tex_manager::Installs::forget_finished_files, self.entity_id());
        }));
}

std::optional<Element> render_install(const Workspace& workspace, const core::logs::Report& report,
                                      size_t index) {
    // The index isn't checked here and must lie within the cards.
    const core::logs::Card& card = report.cards[index];
    if (!card.hint || !card.hint->file || !report.manager)
        return std::nullopt;
    const auto installs = tex_manager::installs();
    // Names the file together with this workspace's id, the id by which finished files are
    // forgotten when a compile starts.
    const Wanted wanted = Wanted::file(*card.hint->file, workspace.entity_id());
    const auto weak = weak_from(&workspace);
    // The handlers run on later clicks, so they hold copies instead of references to the report.
    InstallActions actions{
        .install =
            [manager = *report.manager, wanted, window = workspace.window()] {
                tex_manager::installs().update(&tex_manager::Installs::start, manager, wanted, window);
            },
        .cancel = [wanted] { tex_manager::installs().update(&tex_manager::Installs::cancel, wanted); },
        .recompile =
            [weak](Context& window) {
                weak.update([&](Workspace& self) { compile::recompile(self, window); });
            },
    };
    return render_install_row(index, installs->state_of(wanted), installs->is_busy(), actions);
}

}  // namespace quorbin::application::install
