#pragma once

#include "syntax/query.h"
#include "tamsi/component/highlighter/language_registry.h"

namespace quorbin::tamsi::highlighter {

/// What can be folded around the rows from `first_row` to `last_row`: the nodes that `fold_query` captures
/// or, if it is null, all named nodes. Sorted, with one range for each start line.
std::vector<FoldRange> extract_fold_ranges_in_rows(syntax::Node root, const Rope& text, size_t first_row,
                                                   size_t last_row, const syntax::Query* fold_query);

/// How a block that spans several lines folds. Its last line is hidden too, unless it starts with the closing
/// bracket of the first or holds more code.
std::optional<FoldRange> fold_range_for(const syntax::Span& block, const Rope& text);

}  // namespace quorbin::tamsi::highlighter
