#pragma once

#include "support/range.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quorbin::latex::editing {

/// A pair of braces, with the command that stands directly before it.
struct BraceGroup {
    /// The index of the nearest closed group around it.
    std::optional<size_t> parent;
    /// The command's backslash, else `open`.
    size_t start = 0;
    /// Empty if there is none.
    std::string_view command;
    size_t open = 0;
    size_t close = 0;

    Range content() const { return {open + 1, close}; }
    Range whole() const { return {start, close + 1}; }
};

struct LatexScan {
    /// The closed groups, in the order in which they open.
    std::vector<BraceGroup> groups;
    /// Each control word, with its backslash.
    std::vector<Range> commands;
    /// The braces without a partner.
    std::vector<size_t> unmatched;
    /// The comment that the text ends in.
    std::optional<size_t> open_comment;
};

/// The brace structure of `text`, which the result borrows. Escapes, comments and `\verb` hide braces.
LatexScan scan_latex(std::string_view text);

/// `range` without the comment that it ends in, which would swallow a closing delimiter put after it.
Range without_final_comment(std::string_view text, Range range);

}  // namespace quorbin::latex::editing
