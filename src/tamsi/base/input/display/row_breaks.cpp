#include "tamsi/base/input/display/row_breaks.h"

#include "support/ascii.h"
#include "support/segmentation.h"
#include "support/utf8.h"

#include <ranges>

namespace quorbin::tamsi::base::input {

namespace {

/// The text around `limit`, from `from` on.
std::string_view window_of(std::string_view text, size_t from, size_t limit) {
    return slice(text, {from, utf8::floor_boundary(text, limit + break_lookahead / 2)});
}

bool ends_grapheme(std::string_view text, size_t offset) {
    return (ascii::is_ascii(text[offset - 1]) && ascii::is_ascii(text[offset])) ||
           forced_break(text, offset) == offset;
}

std::optional<size_t> search_window(std::string_view text, size_t from, size_t after, size_t limit) {
    const auto opportunities = line_break_opportunities(window_of(text, from, limit));
    for (const size_t opportunity : opportunities | std::views::reverse) {
        const size_t offset = from + opportunity;
        if (offset > after && offset <= limit && ends_grapheme(text, offset))
            return offset;
    }
    return std::nullopt;
}

}  // namespace

std::optional<size_t> last_break_opportunity(std::string_view text, size_t after, size_t limit) {
    if (limit <= after)
        return std::nullopt;

    // Most rows end in a word, a formula or a command, among ASCII, accented letters and no-break spaces,
    // where the characters about each place tell whether a row may end there: only a row that ends beside
    // another character needs the rules applied to its text.
    for (size_t offset = limit;; --offset) {
        if (offset == after)
            return std::nullopt;
        const std::optional<bool> breaks = line_break_by_neighbours(text, offset);
        if (!breaks)
            break;
        if (*breaks)
            return offset;
    }

    // The rules look back a little, so what they say about the start of a window is not trusted.
    constexpr size_t near = 32;
    constexpr size_t context = 12;
    if (limit > after + near + context) {
        const size_t from = utf8::floor_boundary(text, limit - near - context);
        if (const auto found = search_window(text, from, limit - near, limit))
            return found;
    }
    return search_window(text, 0, after, limit);
}

size_t forced_break(std::string_view text, size_t limit) {
    if (limit > 0 && ascii::is_ascii(text[limit - 1]) && ascii::is_ascii(text[limit]))
        return limit;
    const size_t end =
        previous_grapheme_boundary(window_of(text, 0, limit), utf8::next_boundary(text, limit));
    return end > 0 ? end : next_grapheme_boundary(text, 0);
}

bool is_plain_ascii(std::string_view text) {
    // Without an early exit, this loop takes many bytes at a time.
    unsigned char bits = 0;
    for (const char c : text)
        bits |= static_cast<unsigned char>(c);
    return bits < 0x80 && !text.contains('\t');
}

}  // namespace quorbin::tamsi::base::input
