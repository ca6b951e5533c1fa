#pragma once

#include "app/workspace/compile/outcome.h"
#include "core/compiler/result.h"
#include "platform/element/element.h"
#include "platform/element/list.h"
#include "platform/entity/handler.h"

#include <functional>
#include <optional>

namespace quorbin::core::logs {
struct Card;
struct Report;
class CardList;
}  // namespace quorbin::core::logs

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::logs {

/// Where a card's position in its report's cards is `index`.
using InstallRow =
    std::function<std::optional<Element>(const core::logs::Report& report, size_t index, Context& context)>;

/// The panel below the editor that shows the last compile: a tab for each kind of diagnostic, their cards,
/// and the raw log. It keeps nothing of its own; the workspace hands it what to show and what to do.
struct LogsPanel {
    const std::optional<compile::Outcome>* outcome = nullptr;
    /// None for the raw log.
    std::optional<core::DiagnosticKind> tab;
    /// Already showing the cards of `tab` in the outcome's report.
    const core::logs::CardList* cards = nullptr;
    /// The scroll position and heights of those cards.
    ListState list;
    SharedString close_tooltip;

    Handler<std::optional<core::DiagnosticKind>> choose_tab;
    /// With the card's position in its report.
    Handler<size_t> open_card;
    Handler<core::TeXEngine> switch_engine;
    Handler<> close;
    /// Below the hint of a card whose missing file may be installed.
    InstallRow install_row;
};

Element render_logs(const LogsPanel& panel, Context& context);

/// The panel of the workspace's last compile.
Element render_logs(Workspace& workspace, Context& window);
/// Opens the file of the shown report's card at `index`, with the caret where TeX stopped, if it knows.
void open_card(Workspace& workspace, size_t index, Context& window);

/// The label of a tab, such as "Bad boxes".
std::string_view tab_label(core::DiagnosticKind kind);

}  // namespace quorbin::application::logs
