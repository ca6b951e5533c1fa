/*
 * Cuts, searches and compares UTF-8 text, mostly by returning views into the caller's bytes; a new
 * string is built only where the result is not one stretch of the input. Larger functions rest on
 * small ones: splitting repeats one search and cut, replace_all splits and joins, and the line
 * functions share a helper that shortens the view it is given. Searches for a needle or separator
 * compare bytes, while trimming and the shared ends go by whole characters.
 */
#include "support/strings.h"

#include "support/range.h"
#include "support/unicode.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <algorithm>

namespace quorbin {
namespace {

constexpr size_t npos = std::string_view::npos;

// The lambda keeps the view and copies no characters, so it must not outlive them. Searching for
// the encoded character suffices, as in valid UTF-8 no character's bytes occur inside another's.
auto is_one_of(std::string_view characters) {
    return [characters](char32_t c) { return characters.contains(utf8::encode(c)); };
}

// Takes the raw result of find or rfind, so that npos becomes nullopt in one place for both
// directions.
std::optional<StringHalves> halves(std::string_view text, size_t at, size_t separator_size) {
    if (at == npos)
        return std::nullopt;
    return StringHalves(text.substr(0, at), text.substr(at + separator_size));
}

// The + 1 takes in the LF. A text that is not empty loses at least one byte here, which is what
// ends the loops in lines and lines_with_ends.
std::string_view take_line_with_end(std::string_view& text) {
    const std::string_view line = slice_to(text, line_end(text, 0) + 1);
    text.remove_prefix(line.size());
    return line;
}

}  // namespace

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text) {
    return text.substr(utf8::skip_while(text, 0, unicode::is_whitespace));
}

std::string_view trim_end(std::string_view text) {
    return text.substr(0, utf8::skip_back_while(text, text.size(), unicode::is_whitespace));
}

std::string_view trim(std::string_view text, std::string_view characters) {
    return trim_end(trim_start(text, characters), characters);
}

std::string_view trim_start(std::string_view text, std::string_view characters) {
    return text.substr(utf8::skip_while(text, 0, is_one_of(characters)));
}

std::string_view trim_end(std::string_view text, std::string_view characters) {
    return text.substr(0, utf8::skip_back_while(text, text.size(), is_one_of(characters)));
}

bool is_blank(std::string_view text) {
    return trim_start(text).empty();
}

// For a text of nothing but spaces and tabs the search gives npos, and substr then returns all of
// it.
std::string_view indentation(std::string_view text) {
    return text.substr(0, text.find_first_not_of(" \t"));
}

// split_whitespace yields no empty words, so white space at either end vanishes and does not
// become a space.
std::string collapse_whitespace(std::string_view text) {
    return join(split_whitespace(text), " ");
}

std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return std::nullopt;
    return text.substr(prefix.size());
}

std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix) {
    if (!text.ends_with(suffix))
        return std::nullopt;
    return text.substr(0, text.size() - suffix.size());
}

std::string_view without_prefix(std::string_view text, std::string_view prefix) {
    return strip_prefix(text, prefix).value_or(text);
}

std::string_view without_suffix(std::string_view text, std::string_view suffix) {
    return strip_suffix(text, suffix).value_or(text);
}

bool consume_prefix(std::string_view& text, std::string_view prefix) {
    const auto rest = strip_prefix(text, prefix);
    // Without the prefix, the text is assigned to itself and stays as it was.
    text = rest.value_or(text);
    return rest.has_value();
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    // The view of the parameter need only last for this call, since the pieces point into `text`.
    return split(text, std::string_view(&separator, 1));
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    // An empty separator would be found at 0 each time, and the loop would never end.
    VERIFY(!separator.empty());
    std::vector<std::string_view> pieces;
    while (const auto found = split_once(text, separator)) {
        pieces.push_back(found->first);
        text = found->second;
    }
    // The rest after the last separator counts even when empty: "a,b," gives "a", "b" and "", and
    // "" gives one empty piece.
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> split_trimmed(std::string_view text, char separator) {
    std::vector<std::string_view> pieces = split(text, separator);
    for (std::string_view& piece : pieces)
        piece = trim(piece);
    // Done after trimming, so that pieces of white space alone go too: "a, ,b" gives "a" and "b".
    std::erase(pieces, "");
    return pieces;
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
    std::vector<std::string_view> words;
    // Each pass starts on a word, so no empty one is pushed; the step then moves past the word
    // just pushed and the white space after it.
    for (text = trim_start(text); !text.empty(); text = trim_start(text.substr(words.back().size())))
        words.push_back(text.substr(0, utf8::skip_while(text, 0, std::not_fn(unicode::is_whitespace))));
    return words;
}

std::optional<StringHalves> split_once(std::string_view text, std::string_view separator) {
    return halves(text, text.find(separator), separator.size());
}

std::optional<StringHalves> rsplit_once(std::string_view text, std::string_view separator) {
    return halves(text, text.rfind(separator), separator.size());
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> found;
    while (!text.empty())
        found.push_back(take_line(text));
    return found;
}

std::vector<std::string_view> lines_with_ends(std::string_view text) {
    std::vector<std::string_view> found;
    while (!text.empty())
        found.push_back(take_line_with_end(text));
    return found;
}

std::string_view take_line(std::string_view& text) {
    const std::string_view line = take_line_with_end(text);
    // A CR is dropped only together with an LF after it; one that ends the text alone stays.
    return without_suffix(line, line.ends_with("\r\n") ? "\r\n" : "\n");
}

// `text` is a copy of the caller's view, so shortening it here does not show outside.
std::string_view first_line(std::string_view text) {
    return take_line(text);
}

// An LF at `offset` itself belongs to the line it ends: in "ab\ncd", offset 2 gives 0 and offset 3
// gives 3.
size_t line_start(std::string_view text, size_t offset) {
    const size_t line_feed = slice_to(text, offset).rfind('\n');
    return line_feed == npos ? 0 : line_feed + 1;
}

size_t line_end(std::string_view text, size_t offset) {
    // npos is the largest size_t, so the minimum turns a failed search into the end of the text.
    return std::min(text.find('\n', offset), text.size());
}

size_t count_occurrences(std::string_view text, std::string_view needle) {
    // An empty needle would match at 0 again and again without moving the search on.
    if (needle.empty())
        return 0;
    size_t count = 0;
    for (size_t at = text.find(needle); at != npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

std::string replace_all(std::string_view text, std::string_view needle, std::string_view replacement) {
    // The check for an empty needle must come first, as split refuses an empty separator.
    return needle.empty() ? std::string(text) : join(split(text, needle), replacement);
}

std::string replace_first(std::string_view text, std::string_view needle, std::string_view replacement) {
    std::string replaced(text);
    // An empty needle is found at 0, so without the second test the replacement would be put in
    // front.
    if (const size_t at = text.find(needle); at != npos && !needle.empty())
        replaced.replace(at, needle.size(), replacement);
    return replaced;
}

std::string repeat(std::string_view text, size_t count) {
    std::string repeated;
    repeated.reserve(text.size() * count);
    for (size_t index = 0; index < count; ++index)
        repeated += text;
    return repeated;
}

std::string ellipsize(std::string_view text, size_t limit) {
    const std::string_view kept = utf8::first_chars(text, limit);
    // The sign comes on top of the limit: "abcd" with a limit of 3 becomes "abc…", four
    // characters.
    return std::string(kept) + (kept.size() < text.size() ? "…" : "");
}

std::string one_line(std::string_view text) {
    const auto breaks_line = [](char32_t c) {
        return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
    };
    std::string line;
    line.reserve(text.size());
    for (const auto [c, offset, size] : utf8::chars(text)) {
        // CR LF is one break: its LF draws the sign.
        const bool before_lf = c == U'\r' && text.substr(offset + size).starts_with('\n');
        // A CR before an LF takes neither branch and adds nothing, so "a\r\nb" gives one sign but
        // "a\r\rb" two.
        if (!breaks_line(c))
            line += text.substr(offset, size);
        else if (!before_lf)
            line += "⏎";
    }
    return line;
}

namespace {

/// Comparing a block at a time lets `memcmp` do nearly all the work on long texts.
constexpr size_t compared_block = 256;

}  // namespace

size_t common_prefix_size(std::string_view a, std::string_view b) {
    const size_t limit = std::min(a.size(), b.size());
    size_t size = 0;
    // The single steps go on from where the blocks stopped, at most 255 of them: 600 shared bytes
    // are two blocks and 88 steps.
    for (const size_t step : {compared_block, 1uz}) {
        while (size + step <= limit && a.substr(size, step) == b.substr(size, step))
            size += step;
    }
    // Equal bytes can stop inside a character: "é" and "è" share their first byte, and 1 is
    // rounded down to 0.
    return std::min(utf8::floor_boundary(a, size), utf8::floor_boundary(b, size));
}

size_t common_suffix_size(std::string_view a, std::string_view b) {
    const size_t limit = std::min(a.size(), b.size());
    size_t size = 0;
    for (const size_t step : {compared_block, 1uz}) {
        while (size + step <= limit &&
               a.substr(a.size() - size - step, step) == b.substr(b.size() - size - step, step))
            size += step;
    }
    // Here the start of the shared end is rounded up, which drops a character shared only in part:
    // "é" and "©" have the same last byte, yet give 0.
    return a.size() - utf8::ceil_boundary(a, a.size() - size);
}

SharedEnds shared_ends(std::string_view before, std::string_view after, size_t most_front, size_t most_back) {
    // The front is cut from both texts before their ends are compared, so that no byte counts
    // twice: "aa" and "aaa", with no limit in the way, share 2 in front and then 0 at the back.
    const size_t front = std::min(most_front, common_prefix_size(before, after));
    return {front, std::min(most_back, common_suffix_size(before.substr(front), after.substr(front)))};
}

}  // namespace quorbin
