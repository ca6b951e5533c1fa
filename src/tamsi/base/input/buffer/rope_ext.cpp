/*
 * Finds graphemes, words and lines around an offset in a rope without reading the whole text where
 * a nearby part will do. Unicode segmentation works on string views, so those searches run on a
 * window that grows until its edges cannot matter. Identifier and click selection instead walk
 * character by character in both directions. `NearbyReader` keeps the last chunk it looked up and
 * answers from it where it can.
 */
#include "tamsi/base/input/buffer/rope_ext.h"

#include "support/bidi.h"
#include "support/segmentation.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "tamsi/base/text_boundary.h"

#include <limits>

namespace quorbin::tamsi::base::input {

namespace {

using CharTest = bool (*)(char32_t);

constexpr size_t unlimited = std::numeric_limits<size_t>::max();
constexpr size_t max_click_reach = 128;

// `limit` counts characters, not bytes. `offset` must be on a character boundary, since it moves
// by whole encoded characters.
size_t skip_while(const Rope& text, size_t offset, CharTest test, size_t limit = unlimited) {
    for (auto c = text.char_at(offset); limit > 0 && c && test(*c); c = text.char_at(offset), --limit)
        offset += utf8::encoded_size(*c);
    return offset;
}

size_t skip_back_while(const Rope& text, size_t offset, CharTest test, size_t limit = unlimited) {
    for (auto c = text.char_before(offset); limit > 0 && c && test(*c); c = text.char_before(offset), --limit)
        offset -= utf8::encoded_size(*c);
    return offset;
}

bool is_regional_indicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool is_identifier_char(char32_t c) {
    // Nonspacing marks count, so an identifier written with separate combining accents is not cut
    // at them.
    return unicode::is_word_char(c) || bidi::is_nonspacing_mark(c);
}

/// Runs `step` on the text around `offset`, and on more of it for as long as the answer is near a cut.
size_t step_in_window(const Rope& text, size_t offset, size_t (*step)(std::string_view, size_t)) {
    std::string scratch;
    for (size_t reach = 64;; reach *= 2) {
        // Flags pair up from the start of their run, so the window must not start inside one.
        const size_t cut = text.clip_offset(saturating_sub(offset, reach), Bias::Left);
        const size_t start = skip_back_while(text, cut, is_regional_indicator);
        const size_t end = text.clip_offset(offset + reach, Bias::Right);
        const size_t found = start + step(text.view({start, end}, scratch), offset - start);
        // An answer counts only if it lies at least half the reach from each cut, or if that side
        // is the end of the text. At offset 1000 with reach 64, the cuts are near 936 and 1064 and
        // answers from 968 to 1032 are taken. The loop ends at the latest when the window holds
        // the whole text.
        if ((start == 0 || found >= cut + reach / 2) && (end == text.size() || found + reach / 2 <= end))
            return found;
    }
}

}  // namespace

bool splits_line_break(const Rope& text, size_t offset) {
    return offset > 0 && text.byte_at(offset) == '\n' && text.byte_at(offset - 1) == '\r';
}

bool is_escaped_at(const Rope& text, size_t offset) {
    // A backslash is one byte, so the distance is their count: after two, the second is itself
    // escaped and the answer is false.
    return (offset - skip_back_while(text, offset, [](char32_t c) { return c == '\\'; })) % 2 == 1;
}

bool text_before_matches(const Rope& text, size_t offset, std::string_view expected) {
    // The size test comes first because the unsigned subtraction would wrap near the start of the
    // text.
    return offset >= expected.size() && text_after_matches(text, offset - expected.size(), expected);
}

bool text_after_matches(const Rope& text, size_t offset, std::string_view expected) {
    return text.slice(Range::sized(offset, expected.size())) == expected;
}

size_t next_grapheme_boundary(const Rope& text, size_t offset) {
    return step_in_window(text, text.clip_offset(offset, Bias::Left), quorbin::next_grapheme_boundary);
}

size_t previous_grapheme_boundary(const Rope& text, size_t offset) {
    // Clipping to the right makes an offset inside a character count as its end, so the step back
    // goes over that character too.
    return step_in_window(text, text.clip_offset(offset, Bias::Right), quorbin::previous_grapheme_boundary);
}

size_t next_word_end(const Rope& text, size_t offset) {
    return step_in_window(text, text.clip_offset(offset, Bias::Left), quorbin::next_word_end);
}

size_t previous_word_start(const Rope& text, size_t offset) {
    return step_in_window(text, text.clip_offset(offset, Bias::Left), quorbin::previous_word_start);
}

std::optional<Range> word_range(const Rope& text, size_t offset) {
    if (offset >= text.size())
        return std::nullopt;
    offset = text.clip_offset(offset, Bias::Left);
    // Looking both ways also finds an identifier that ends at the offset: in "foo bar", offset 3
    // gives 0 to 3.
    const Range word{skip_back_while(text, offset, is_identifier_char),
                     skip_while(text, offset, is_identifier_char)};
    return word.empty() ? std::nullopt : std::optional(word);
}

Range TextSelector::line_range(const Rope& text, size_t offset) {
    Range line = text.line_range(text.offset_to_row(offset));
    // The row's range stops before the LF, so only the CR of a CRLF is left to take off.
    if (splits_line_break(text, line.end))
        --line.end;
    return line;
}

std::optional<Range> TextSelector::word_range(const Rope& text, size_t offset) {
    offset = text.clip_offset(offset, Bias::Left);
    // At the end of the text the last character stands in: in "foo", offset 3 selects the whole
    // word.
    if (offset == text.size()) {
        const auto last = text.char_before(offset);
        if (!last || is_line_break(*last))
            return std::nullopt;
        offset -= utf8::encoded_size(*last);
    }

    const char32_t c = *text.char_at(offset);
    const auto hit = Range::sized(offset, utf8::encoded_size(c));
    // The first class that holds the character decides how far the selection spreads; the limit
    // keeps a click in a huge run cheap.
    for (const CharTest is_alike : {is_word_character, is_blank}) {
        if (is_alike(c))
            return Range{skip_back_while(text, hit.start, is_alike, max_click_reach),
                         skip_while(text, hit.end, is_alike, max_click_reach)};
    }
    // The tests add 0 or 1, so either half of a CRLF selects both: in "a\r\n", offsets 1 and 2
    // each give 1 to 3.
    return Range{hit.start - splits_line_break(text, hit.start), hit.end + splits_line_break(text, hit.end)};
}

// The reference is to the member, so the next lookup may overwrite what it shows.
const Rope::Chunk& NearbyReader::chunk_holding(size_t offset) {
    if (offset < chunk_.start || offset >= chunk_.end())
        chunk_ = text_.chunk_at(offset);
    return chunk_;
}

size_t NearbyReader::clip_offset(size_t offset, Bias bias) {
    const Rope::Chunk& chunk = chunk_holding(offset);
    const std::string_view text = chunk.text;
    // Looking inside one chunk is enough only as long as chunks do not split a character.
    return chunk.start + (bias == Bias::Left ? utf8::floor_boundary(text, offset - chunk.start)
                                             : utf8::ceil_boundary(text, offset - chunk.start));
}

std::string NearbyReader::slice(Range range) {
    const Rope::Chunk& chunk = chunk_holding(range.start);
    // Ranges that leave the chunk or run backwards go to the rope itself, which keeps the result
    // the same as its own.
    if (range.end > chunk.end() || range.start > range.end)
        return text_.slice(range);
    return std::string(quorbin::slice(chunk.text, range - chunk.start));
}

}  // namespace quorbin::tamsi::base::input
