#pragma once

#include "syntax/query.h"
#include "tamsi/base/input/display/fold_list.h"
#include "tamsi/component/highlighter/language_registry.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorbin::tamsi::highlighter {

/// What can be folded around the rows from `first_row` to `last_row`: the nodes that `fold_query` captures
/// or, if it is null, all named nodes. Sorted, with one range for each start line.
std::vector<FoldRange> extract_fold_ranges_in_rows(syntax::Node root, const Rope& text, size_t first_row,
                                                   size_t last_row, const syntax::Query* fold_query);

/// Where a tree that reads a part of a text behind a frame stands in the text: its bytes after `before` are
/// those of `part`.
struct Framing {
    std::string_view before;
    Range part;
};

/// The same, of a tree that reads a part of `text` as `framing` says, in the rows of the text. Nodes that
/// begin in the frame fold nothing. The rows are not counted among those searched.
std::vector<FoldRange> extract_fold_ranges_in_rows(syntax::Node root, const Rope& text,
                                                   const Framing& framing, size_t first_row, size_t last_row,
                                                   const syntax::Query* fold_query);

/// How many rows the fold searches of this process have covered so far, the whole text's for a search from
/// its root: it tells a search of what an edit wrote from one of the whole text. Any thread.
size_t fold_rows_searched();
/// Counts rows searched for folds otherwise than by `extract_fold_ranges_in_rows`.
void note_fold_rows_searched(size_t rows);

/// Moves fold ranges along with an edit of their text, as far as lines go. It costs what the edit touches.
void shift_fold_ranges(base::input::FoldList& folds, const syntax::Edit& edit);

/// Adds to `touched` the range of the text that `edit` wrote, after moving those already there along with it.
/// Ranges that touch are joined.
void note_edited_range(std::vector<Range>& touched, const syntax::Edit& edit);
/// The same for edits made one after another. Where each lies before the one before it, as the many edits
/// of a Replace All do, it costs what they touch and not what `touched` holds for each of them.
void note_edited_ranges(std::vector<Range>& touched, std::span<const syntax::Edit> edits);

/// Of `folds`, those that touch none of the `rows` (inclusive, ascending), merged with `fresh`, which were
/// found around those rows. Of two with one start line, the fresh one stays.
std::vector<FoldRange> merge_fold_ranges(std::vector<FoldRange> folds, std::span<const Range> rows,
                                         std::vector<FoldRange> fresh);

/// How a block that spans several lines folds. Its last line is hidden too, unless it starts with the closing
/// bracket of the first or holds more code.
std::optional<FoldRange> fold_range_for(const syntax::Span& block, const Rope& text);

}  // namespace quorbin::tamsi::highlighter
