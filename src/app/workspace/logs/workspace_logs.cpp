/*
 * Connects the log panel to the workspace. Each render brings the card list into line with the
 * last outcome and the chosen tab, then hands the panel pointers to that state along with handlers
 * that act on the workspace. Choosing a tab only stores it and notifies, and the next render does
 * the rest. Opening a card looks the report up again from the workspace.
 */
#include "app/common/key_tips.h"
#include "app/common/workspace_actions.h"
#include "app/workspace/compile/pipeline.h"
#include "app/workspace/install/install.h"
#include "app/workspace/logs/logs_panel.h"
#include "app/workspace/workspace.h"
#include "core/logs/report.h"
#include "os/worker_pool.h"
#include "platform/input/action.h"

namespace quorbin::application::logs {

namespace {

SharedString close_tooltip() {
    const auto keys = shortcuts::keys_for(AnyAction(ToggleLogs{}));
    return keys.empty() ? SharedString("Close") : SharedString(fmt::format("Close ({})", keys.front()));
}

}  // namespace

void open_card(Workspace& workspace, size_t index, Context& window) {
    const auto& last = compile::outcome(workspace);
    const auto* outcome = last ? last->report() : nullptr;
    const auto* report = outcome ? outcome->get() : nullptr;
    // The index was fixed when the card was drawn, while the report is the one held at the time of
    // the click, so it may be out of range.
    if (!report || index >= report->cards.size())
        return;
    const core::logs::Card& card = report->cards[index];
    if (!card.project_file)
        return;
    // Three outcomes: a site within a line, a line alone, or no place at all, in which case the
    // file is still opened.
    std::optional<JumpTarget> place;
    if (auto selection = core::logs::selection(card.line, card.site)) {
        if (selection->site)
            place = jump::LogSite{selection->line, *selection->site};
        else
            place = jump::TexLine{selection->line};
    }
    workspace.open_at(SharedString(*card.project_file), place, !place, window);
}

Element render_logs(Workspace& workspace, Context& window) {
    const auto& outcome = compile::outcome(workspace);
    compile::LogList& log = compile::log_list(workspace);
    const auto* report = outcome ? outcome->report() : nullptr;
    std::optional<core::logs::CardList::Shown> shown;
    // Stays empty for the raw log as well as without a report, and the card list is then told to
    // show nothing.
    if (report && log.tab)
        shown = core::logs::CardList::Shown{*report, *log.tab};
    // The report that the cards showed may be held by them alone once a compile has replaced it: read from
    // the log on a worker, it is let go of on the drop thread, as the compile's end lets go of its own hold.
    std::optional<core::logs::CardList::Shown> replaced;
    // Taken before show() below, after which shown() would no longer give the earlier report.
    if (shown != log.cards.shown())
        replaced = log.cards.shown();
    if (log.cards.show(shown)) {
        // The list's scroll position and heights belong to the earlier cards, so it starts afresh
        // with the new count. This happens only when show() returns true, which leaves the user's
        // scroll position alone on other renders.
        log.list.reset(log.cards.size());
        os::drop_in_background(std::move(replaced));
    }

    return render_logs(
        {
            .outcome = &outcome,
            .tab = log.tab,
            .cards = &log.cards,
            .list = log.list,
            .close_tooltip = close_tooltip(),
            .choose_tab = window.listener(&workspace,
                                          [](Workspace& self, std::optional<core::DiagnosticKind> kind) {
                                              compile::log_list(self).tab = kind;
                                              self.notify();
                                          }),
            .open_card = window.listener(&workspace, [](Workspace& self, size_t index,
                                                        Context& window) { open_card(self, index, window); }),
            .switch_engine = window.listener(
                &workspace,
                [](Workspace& self, core::TeXEngine engine, Context& window) {
                    // The document is compiled again only if update_settings returns true.
                    if (self.update_settings(
                            [&](core::ProjectSettings& settings) { settings.engine = engine; }, window))
                        compile::recompile(self, window);
                }),
            .close = [](Context& window) { window.dispatch_action(ToggleLogs{}); },
            .install_row = [weak = weak_from(&workspace)](const core::logs::Report& report, size_t index,
                                                          Context&) -> std::optional<Element> {
                // The callback is kept in the panel's copies and holds the workspace weakly, so it
                // does not keep it alive; once the workspace is gone, there is no install row.
                const auto workspace = weak.upgrade();
                return workspace ? install::render_install(*workspace, report, index) : std::nullopt;
            },
        },
        window);
}

}  // namespace quorbin::application::logs
