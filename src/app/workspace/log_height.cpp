/*
 * Sizes the log panel and decides whether it shows. One pass over a report's cards yields a
 * CardCounts, which serves both questions: the error count decides whether an unpinned panel
 * opens, and the longest tab decides its height. The Workspace overload only gathers the arguments
 * for the other one.
 */
#include "app/workspace/log_height.h"

#include "app/workspace/compile/pipeline.h"
#include "app/workspace/workspace.h"
#include "core/logs/report.h"

#include <algorithm>

namespace quorbin::application {

namespace {

constexpr float empty_panel = 81;
constexpr float card = 50;
constexpr float card_with_hint = 94;
/// The tabs above the cards and the space below them.
constexpr float frame = 8 + 37;
constexpr float lowest = 88;
constexpr float highest = 220;

}  // namespace

CardCounts card_counts(const core::logs::Report& report) {
    CardCounts counts;
    for (const core::logs::Card& card : report.cards) {
        switch (card.kind) {
        case core::DiagnosticKind::Error: ++counts.errors; break;
        case core::DiagnosticKind::Warning: ++counts.warnings; break;
        case core::DiagnosticKind::BadBox: ++counts.bad_boxes; break;
        }
        // One hint anywhere sets the flag for good, and later cards without one leave it set.
        counts.hints |= card.hint.has_value();
    }
    return counts;
}

bool logs_shown(bool pinned, const std::optional<compile::Outcome>& outcome,
                const std::shared_ptr<const core::logs::Report>& dismissed) {
    if (pinned)
        return true;
    const auto* report = outcome ? outcome->report() : nullptr;
    if (!report || card_counts(**report).errors == 0)
        return false;
    // Compares the errors and not the pointers, so a new compile that fails in the same way stays
    // dismissed.
    return !dismissed || !dismissed->same_errors(**report);
}

float preferred_log_height(std::optional<CardCounts> report) {
    float height = empty_panel;
    if (report) {
        const std::size_t longest = std::max({report->errors, report->warnings, report->bad_boxes});
        // Three errors without hints give 3 * 50 + 45 = 195; four give 245, which the clamp cuts
        // to 220.
        if (longest > 0)
            height = static_cast<float>(longest) * (report->hints ? card_with_hint : card) + frame;
    }
    return std::clamp(height, lowest, highest);
}

bool logs_shown(const Workspace& workspace) {
    return logs_shown(workspace.view().logs_pinned, compile::outcome(workspace),
                      workspace.chrome.dismissed_report);
}

}  // namespace quorbin::application
