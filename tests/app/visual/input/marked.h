#pragma once

#include "latex/projection/projection.h"
#include "testing/marked.h"

#include <string>
#include <string_view>

namespace quorbin::application::visual::testing {

/// A source with its selection marked by « and », or a caret by |, and a projection synced to both.
struct Marked : test::MarkedText {
    latex::projection::Projection projection;

    explicit Marked(std::string_view marked) : MarkedText(test::unmark(marked)) {
        projection.sync(
            1, [&] { return text; }, latex::projection::At{selection.start},
            latex::projection::At{selection.end}, false);
    }

    /// The text after `edit`, with its selection marked the same way.
    std::string after(const latex::editing::Edit& edit) const {
        std::string changed = text;
        changed.replace(edit.range.start, edit.range.size(), edit.text);
        return test::mark(std::move(changed), edit.selection);
    }
};

}  // namespace quorbin::application::visual::testing
