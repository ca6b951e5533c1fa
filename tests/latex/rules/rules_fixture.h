#pragma once

#include "../editing/marked_text.h"
#include "latex/projection/projection.h"
#include "testing/marked.h"

#include <string>

namespace quorbin::latex::rules::testing {

/// A text with its selection marked by « and », or a caret by |, and a projection synced to both.
struct Marked : test::MarkedText {
    projection::Projection projection;

    explicit Marked(std::string_view marked) : MarkedText(test::unmark(marked)) {
        projection.sync(1, [&] { return text; }, selection.start, selection.end, false);
    }
};

}  // namespace quorbin::latex::rules::testing
