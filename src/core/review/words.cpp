/*
 * Finds the words of LaTeX prose in a range, or a number of them on either side of an offset.
 * `words_before` and `words_after` run `words_in` on growing windows, and `words_in` asks
 * `scan_start` where to begin before it walks the text character by character. The caller's
 * `Comments` only save work: for a start outside their span, those of its line are found anew.
 */
#include "core/review/words.h"

#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <array>

namespace quorbin::core::review {

namespace {

constexpr size_t first_window = 256;
constexpr size_t window_growth = 4;

/// Where to begin reading so that `from` is not taken for prose inside a comment or a control sequence.
size_t scan_start(std::string_view text, size_t from, const Comments& comments) {
    // This recurses once at most, as the new record covers the whole line of `from`.
    if (!comments.span.contains(from))
        return scan_start(text, from, Comments::of(text, Range::at(from)));
    auto later = std::ranges::lower_bound(comments.ranges, from, {}, &Range::start);
    if (later != comments.ranges.begin() && std::prev(later)->end >= from)
        return std::prev(later)->end;
    // After an odd number of backslashes the letters belong to a control sequence: from inside
    // \alpha the scan goes back to the backslash. In \\alpha the two backslashes are a pair, so
    // alpha is prose and `from` stands.
    size_t letters = utf8::skip_back_while(text, from, ascii::is_alpha);
    size_t backslashes = letters - trim_end(slice_to(text, letters), "\\").size();
    return backslashes % 2 == 1 ? letters - 1 : from;
}

size_t control_sequence_end(std::string_view text, size_t backslash) {
    size_t name = backslash + 1;
    // A name is a run of letters or else a single character, so \alpha ends after its last letter
    // and \% after the percent sign.
    return std::max(utf8::skip_while(text, name, ascii::is_alpha), utf8::decode(text, name).end());
}

void add_word(WordList& words, std::string_view run) {
    auto is_padding = [](char32_t c) { return !unicode::is_alphanumeric(c); };
    // Only the ends are trimmed: don't stays whole, (see) becomes see, and a lone dash adds
    // nothing.
    Range word{utf8::skip_while(run, 0, is_padding), utf8::skip_back_while(run, run.size(), is_padding)};
    if (!word.empty())
        words.push_back(slice(run, word));
}

}  // namespace

Comments Comments::of(std::string_view text, Range range) {
    range = range.clamped_to({0, text.size()});
    Range lines{line_start(text, range.start), line_end(text, range.end)};
    // The span goes one past the line's end, so that an offset right at the end, even that of the
    // text, is covered.
    Comments comments{.ranges = {}, .span = {lines.start, lines.end + 1}};
    for (size_t at = lines.start; at < lines.end; ++at) {
        // Skipping the character after a backslash keeps \% from opening a comment. In \\% the
        // pair is used up first, so the percent sign does open one.
        if (text[at] == '\\') {
            ++at;
        } else if (text[at] == '%') {
            comments.ranges.push_back({at, line_end(text, at)});
            at = comments.ranges.back().end;
        }
    }
    return comments;
}

bool is_cjk(char32_t c) {
    constexpr std::array<Range, 5> blocks{
        {{0x3040, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x3134F}}};
    return !ascii::is_ascii(c) && std::ranges::any_of(blocks, [&](Range block) { return block.touches(c); });
}

bool ends_word(char32_t c) {
    return std::u32string_view(U" \t\n\r{}~%\\").contains(c) || is_cjk(c);
}

WordList words_in(std::string_view text, Range range, const Comments& comments) {
    range = range.clamped_to({0, text.size()});
    WordList words;
    size_t at = scan_start(text, range.start, comments);
    size_t word_start = at;
    while (at < range.end) {
        auto c = utf8::decode(text, at);
        at = c.end();
        if (!ends_word(c.value))
            continue;
        add_word(words, slice(text, {word_start, c.offset}));
        if (c.value == '%')
            at = line_end(text, at);
        else if (c.value == '\\')
            at = control_sequence_end(text, c.offset);
        else if (is_cjk(c.value))
            add_word(words, text.substr(c.offset, c.size));
        word_start = at;
    }
    // The word that the range's end cuts has met no character that ends it, so it is added here.
    // After a comment or control sequence that crosses the end, `word_start` lies beyond
    // `range.end`.
    add_word(words, slice(text, {word_start, range.end}));
    return words;
}

WordList words_in(std::string_view text) {
    // The first line's comments are enough, because they only help to place the start; the loop
    // skips later ones itself.
    return words_in(text, {0, text.size()}, Comments::of(text, {}));
}

// In both directions a window must hold a word too many, because its edge may have cut the outermost one.

WordList words_before(std::string_view text, size_t at, size_t count, const Comments& comments) {
    // Windows of 256, 1024, 4096 and so on bytes are read afresh until one suffices. With a
    // `count` of 3, a window of four words yields its last three; at the start of the text, fewer
    // will do.
    for (size_t window = first_window; count > 0; window *= window_growth) {
        size_t from = utf8::floor_boundary(text, saturating_sub(at, window));
        auto words = words_in(text, {from, at}, comments);
        if (from == 0 || words.size() > count)
            return {words.begin() + saturating_sub(words.size(), count), words.end()};
    }
    return {};
}

WordList words_after(std::string_view text, size_t at, size_t count, const Comments& comments) {
    for (size_t window = first_window; count > 0; window *= window_growth) {
        size_t to = utf8::ceil_boundary(text, at + window);
        auto words = words_in(text, {at, to}, comments);
        if (to == text.size() || words.size() > count)
            return {words.begin(), words.begin() + std::min(words.size(), count)};
    }
    return {};
}

}  // namespace quorbin::core::review
