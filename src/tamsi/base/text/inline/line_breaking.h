#pragma once

#include "tamsi/base/text/inline/measured_flow.h"

namespace quorbin::tamsi::base::text {

/// The lines of `flow`, each of which begins where the last ended, but for the line feeds between them.
///
/// Lines end where Unicode allows, and beside objects, images and stretches in a font family of their own.
/// A word that is wider than a line is broken. Spaces, and up to two closing marks before one, hang past
/// `width`. Each paragraph is shaped once.
std::vector<Range> line_ranges(const FlowItems& flow, std::optional<float> width);

struct ResumedLines {
    std::vector<Range> lines;
    /// Whether the last line ends where a line known from before begins, so that the lines from there on are
    /// those known.
    bool resumed = false;
};

/// The lines of `flow` in `width` from `from` on, a line start before a change that ends at `change_end`, as
/// `line_ranges` gives them, up to the first line start past the change that `known` accepts. The text from
/// `context` on, the start of the line before in the same paragraph (or `from` itself), is read for where
/// lines may end; the line before `from` must end far enough from the change to stay as it is.
/// `shaped_starts`, ascending, are where lines began whose text is as it was: the text is shaped in parts
/// cut there where that cannot change its shapes, so that those lines' shaping is found again.
/// None where the lines cannot be taken up at `from`.
std::optional<ResumedLines> line_ranges_after_change(const FlowItems& flow, float width, size_t context,
                                                     size_t from, size_t change_end,
                                                     FunctionRef<bool(size_t start)> known,
                                                     std::span<const size_t> shaped_starts = {});

}  // namespace quorbin::tamsi::base::text
