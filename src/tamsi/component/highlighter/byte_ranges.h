#pragma once

#include "support/range.h"
#include "syntax/span.h"

#include <span>
#include <vector>

namespace quorbin::tamsi::highlighter {

/// Whether `range` touches any of the `merged` ranges, sorted and disjoint as `union_of` leaves them.
bool touches_any(std::span<const Range> merged, Range range);

/// Where `range` is after `edit`. An end inside the replaced text moves to the edit's start.
Range after_edit(Range range, const syntax::Edit& edit);

/// The smallest range that holds all of `spans`, of which there must be one.
Range bounding_byte_range(std::span<const syntax::Span> spans);

}  // namespace quorbin::tamsi::highlighter
