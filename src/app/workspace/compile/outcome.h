#pragma once

#include "core/compiler/result.h"
#include "core/logs/card_list.h"
#include "platform/element/list.h"
#include "support/shared_string.h"

#include <memory>
#include <optional>
#include <variant>

namespace quorbin::core::logs {
struct Report;
}

namespace quorbin::application::compile {

/// What the last compile, or the PDF view, left to show.
struct Outcome {
    /// The user stopped the compile.
    struct Stopped {
        bool operator==(const Stopped&) const = default;
    };

    /// Never null: the report of a compile that ran to its end, whatever the tools said. A text is the error
    /// of a compile that could not run, or a status from the PDF view.
    std::variant<std::shared_ptr<const core::logs::Report>, SharedString, Stopped> value;
    /// The compile did not run because the open file could not be saved first; a later save that goes
    /// through makes it untrue.
    bool unsaved = false;
    /// The text is the PDF view's: why it could not read the PDF. It lasts until a read succeeds or a
    /// compile ends.
    bool pdf_unread = false;

    const std::shared_ptr<const core::logs::Report>* report() const {
        return std::get_if<std::shared_ptr<const core::logs::Report>>(&value);
    }
};

/// Emitted by the workspace as a compile starts.
struct CompileStarted {};

/// The logs panel's cards: the kind of diagnostics it shows, and their list.
struct LogList {
    /// None for the raw log.
    std::optional<core::DiagnosticKind> tab = core::DiagnosticKind::Error;
    /// The cards of that kind, and their place in the panel's list.
    core::logs::CardList cards;
    /// Cards this far out of view are measured ahead, so that scrolling over cards of unlike heights is
    /// smooth.
    static constexpr float card_overdraw = 200;
    ListState list{0, card_overdraw};
};

}  // namespace quorbin::application::compile
