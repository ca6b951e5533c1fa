/*
 * Finds what a double click selects. The clicked character decides which of two tests applies,
 * blanks or word characters, and the range grows both ways while its neighbours pass that test. A
 * character that passes neither is selected alone.
 */
#include "tamsi/base/text_boundary.h"

#include "support/ascii.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <span>

namespace quorbin::tamsi::base {

namespace {

struct Block {
    char32_t first;
    char32_t last;
};

/// Latin, combining accents, Cyrillic and Hangul.
constexpr Block word_blocks[] = {{0x00C0, 0x024F}, {0x0300, 0x036F}, {0x0400, 0x04FF}, {0x1100, 0x11FF},
                                 {0x1E00, 0x1EFF}, {0x3130, 0x318F}, {0xAC00, 0xD7A3}};

/// Greek, Hebrew, Arabic and Devanagari, which have their own punctuation among the letters.
constexpr Block mixed_blocks[] = {{0x0370, 0x03FF}, {0x0590, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x097F},
                                  {0x1F00, 0x1FFF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10EC0, 0x10EFF}};

bool is_in(std::span<const Block> blocks, char32_t c) {
    return std::ranges::any_of(blocks, [c](Block block) { return block.first <= c && c <= block.last; });
}

constexpr size_t longest_reach = 128;

bool is_line_break(char32_t c) {
    return c == '\n' || c == '\r';
}

}  // namespace

bool is_blank(char32_t c) {
    return unicode::is_whitespace(c) && !is_line_break(c);
}

bool is_word_character(char32_t c) {
    if (ascii::is_ascii(c))
        return c == '_' || ascii::is_alphanumeric(c);
    // Marks count too, so that an accent or vowel sign does not split the word it belongs to.
    return is_in(word_blocks, c) ||
           (is_in(mixed_blocks, c) && (unicode::is_alphanumeric(c) || unicode::is_mark(c)));
}

std::optional<Range> word_range_at(std::string_view text, size_t offset) {
    // An offset inside a multi-byte character first moves back to that character's start.
    utf8::Char clicked = utf8::decode(text, utf8::floor_boundary(text, offset));
    if (clicked.size == 0) {
        // Nothing can be decoded at the end of the text, so the last character stands in. Empty
        // text has none and gives no range.
        clicked = utf8::decode_before(text, text.size());
        if (clicked.size == 0 || is_line_break(clicked.value))
            return std::nullopt;
    }
    const auto belongs = is_blank(clicked.value) ? is_blank : is_word_character;
    if (!belongs(clicked.value))
        return Range{clicked.offset, clicked.end()};
    // The call changes `taken` while `continues` is const, so each scan works on its own copy and
    // counts from zero. A click in the middle of a 300-letter word selects 128 + 1 + 128 letters.
    const auto continues = [belongs, taken = size_t{0}](char32_t c) mutable {
        return taken++ < longest_reach && belongs(c);
    };
    return Range{utf8::skip_back_while(text, clicked.offset, continues),
                 utf8::skip_while(text, clicked.end(), continues)};
}

}  // namespace quorbin::tamsi::base
