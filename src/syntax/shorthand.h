#pragma once

#include "support/range.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::syntax {

/// What a parser reads in place of some bytes of its text, so that runs whose parts no query tells apart lex
/// as one token and cost the tree no nodes of their own. Only bytes are replaced, one for one and never a
/// line break, so every node keeps its offsets and points; what stands in for a byte depends on the text at
/// most `reach` bytes on either side of it, which is how far an edit must be taken to reach when its tree is
/// parsed again.
struct Shorthand {
    using Apart = std::function<std::optional<std::string>(std::string_view text)>;

    /// Writes to `out[i - range.start]` what stands in for `text[i]`, for each `i` of `range`. `text` holds
    /// the `reach` bytes on either side of `range`, or as many as the whole text has.
    void (*write)(std::string_view text, Range range, char* out);
    size_t reach;
    /// Where how some bytes should read depends on more of the text than `reach`: a copy of a whole text in
    /// which they are written as the grammar should read them, byte for byte in place and never a line break,
    /// or none where it reads the text as it stands. Asked only of a text that holds one of `apart_markers`,
    /// before `write` is, and of all of it. A tree read so is not to be reused: an edit may change how such
    /// bytes read far from it.
    Apart apart;
    std::vector<std::string_view> apart_markers;

    /// For highlighting LaTeX: the spaces between the words of prose and formulas (and relations such as
    /// `<`), and subscripts and superscripts of letters and digits, read as letters of one word.
    static Shorthand latex_highlighting();
};

}  // namespace quorbin::syntax
