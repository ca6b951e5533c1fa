#pragma once

#include <cstddef>
#include <memory>
#include <optional>

namespace quorbin::core::logs {
struct Report;
}

namespace quorbin::application::compile {
struct Outcome;
}

namespace quorbin::application {

class Workspace;

/// The cards of a compile's report, as the log panel's height depends on them.
struct CardCounts {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t bad_boxes = 0;
    /// Some card carries advice, which makes every card taller.
    bool hints = false;
};

CardCounts card_counts(const core::logs::Report& report);

/// Whether the log panel shows: pinned open, or for a report with errors, until the user dismisses them.
/// Only another set of errors opens it again.
bool logs_shown(bool pinned, const std::optional<compile::Outcome>& outcome,
                const std::shared_ptr<const core::logs::Report>& dismissed);

/// Whether the workspace's log panel shows: pinned open, or a report with errors other than those the user
/// dismissed.
bool logs_shown(const Workspace& workspace);

/// How high the log panel opens: enough for the longest tab's cards, within reason. Without a report, or
/// with an empty one, it keeps the height of the empty panel.
float preferred_log_height(std::optional<CardCounts> report);

}  // namespace quorbin::application
