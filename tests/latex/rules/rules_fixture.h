#pragma once

#include "../editing/marked_text.h"
#include "latex/projection/projection.h"
#include "latex/rules/edit.h"
#include "testing/marked.h"

#include <string>

namespace quorbin::latex::rules::testing {

/// A text with its selection marked by « and », or a caret by |, and a projection synced to both.
struct Marked : test::MarkedText {
    projection::Projection projection;

    explicit Marked(std::string_view marked) : MarkedText(test::unmark(marked)) {
        projection.sync(
            1, [&] { return text; }, latex::projection::At{selection.start},
            latex::projection::At{selection.end}, false);
    }
};

/// The text after the outcome's edit, marked as `editing::outcome` marks it; or its refusal; or "nothing".
inline std::string outcome_of(const std::string& text, const RuleOutcome& outcome) {
    if (const auto* edit = outcome.as_edit())
        return editing::outcome(text, *edit);
    return outcome.refusal() ? *outcome.refusal() : "nothing";
}

}  // namespace quorbin::latex::rules::testing
