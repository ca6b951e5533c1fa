#pragma once

#include "support/range.h"
#include "support/text_point.h"

namespace quorbin::syntax {

/// One replacement in a text.
using Edit = InputEdit;

/// A stretch of text, both as offsets and as points.
struct Span {
    Range range;
    TextPoint start_point;
    TextPoint end_point;

    /// Follows `edit`. An end inside the replaced text moves to the edit's start.
    void edit(const Edit& edit);

    bool operator==(const Span&) const = default;
};

}  // namespace quorbin::syntax
