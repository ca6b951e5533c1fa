#pragma once

#include "support/range.h"

#include <string_view>
#include <vector>

/// The prose of LaTeX source: its words, without comments, control sequences or the punctuation around them.
namespace quorbin::core::review {

/// Views into the text that was searched, in text order.
using WordList = std::vector<std::string_view>;

/// The LaTeX comments of some whole lines, so that a scan can begin in the middle of one.
struct Comments {
    std::vector<Range> ranges;  ///< Each from its "%" to the end of its line.
    Range span;                 ///< The offsets that this record can answer for.

    /// Those of the lines that `range` touches.
    static Comments of(std::string_view text, Range range);
};

/// Kana and ideographs, each of which is a word by itself.
bool is_cjk(char32_t c);
/// Whether `c` ends the word before it.
bool ends_word(char32_t c);

/// The words of `range`. One that a bound cuts counts with the part that is inside.
WordList words_in(std::string_view text, Range range, const Comments& comments);
WordList words_in(std::string_view text);

/// At most `count` words, those nearest to `at`. Little more of the text is read than holds them.
WordList words_before(std::string_view text, size_t at, size_t count, const Comments& comments);
WordList words_after(std::string_view text, size_t at, size_t count, const Comments& comments);

}  // namespace quorbin::core::review
