#pragma once

#include "tamsi/component/highlighter/syntax_highlighter.h"

#include <stop_token>

namespace quorbin::tamsi::highlighter {

/// The colours of the start of a long text, parsed alone, to show while the whole text is parsed: a view
/// opened at the top then has its colours long before the rest follow. The start parses as it does within
/// the whole, but for its last bytes, where an environment or group may be cut off; those stay plain.
class OpeningHighlight {
public:
    /// About this much of a text's start is parsed.
    static constexpr size_t size = 65'536;
    /// Its last bytes that stay plain.
    static constexpr size_t margin = 4096;

    /// Whether a text of `length` bytes is long enough to have an opening.
    static bool is_long_enough(size_t length) { return length >= 4 * size; }

    /// Blocks. None if `text` is not much longer than an opening, if no line ends soon after `size`, or if
    /// `stop` ends the parse. With `apart`, the grammar reads the text as it writes it
    /// (`SyntaxHighlighter::read_as`).
    static std::unique_ptr<OpeningHighlight> parse(std::string_view language, const Rope& text,
                                                   std::stop_token stop = {},
                                                   const syntax::Shorthand::Apart& apart = {});

    /// Pieces that tile `range`, plain beyond the opening's coloured part.
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver& resolver);

private:
    explicit OpeningHighlight(std::unique_ptr<SyntaxHighlighter> highlighter);

    std::unique_ptr<SyntaxHighlighter> highlighter_;
    size_t colored_end_;
};

}  // namespace quorbin::tamsi::highlighter
