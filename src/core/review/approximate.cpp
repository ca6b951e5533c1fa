#include "core/review/approximate.h"

#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>

namespace quorbin::core::review::fuzzy {

namespace {

/// One column of the table of edit distances: row `i` is that of the pattern's first `i` elements.
using Column = std::vector<size_t>;

constexpr size_t out_of_reach = std::numeric_limits<size_t>::max() / 2;

Column first_column(size_t pattern_size) {
    Column column(pattern_size + 1);
    std::iota(column.begin(), column.end(), 0);
    return column;
}

/// Takes in one more element of the text, for the rows that `pattern` covers. `top` is the new row 0.
template <typename Element>
void advance(Column& column, std::span<const Element> pattern, const Element& next, size_t top) {
    size_t diagonal = std::exchange(column[0], top);
    for (size_t row = 1; row <= pattern.size(); ++row) {
        size_t substituted = diagonal + (pattern[row - 1] != next);
        diagonal = column[row];
        column[row] = std::min(substituted, std::min(diagonal, column[row - 1]) + 1);
    }
}

struct MatchEnd {
    size_t offset;
    size_t distance;
};

/// The best of each run of neighbouring offsets at which a match ends. Ukkonen's cut-off keeps the work for a
/// character near `limit` rows.
std::vector<MatchEnd> match_ends(std::string_view text, std::span<const char32_t> pattern, size_t limit) {
    const size_t rows = pattern.size();
    auto column = first_column(rows);
    size_t active = limit;
    bool in_run = false;
    std::vector<MatchEnd> ends;
    for (auto c : utf8::chars(text)) {
        active = std::min(active + 1, rows);
        advance(column, pattern.first(active), c.value, 0);
        while (column[active] > limit)
            --active;
        if (active + 2 <= rows)
            column[active + 2] = out_of_reach;  // The only stale row that can be read before it is written.

        bool matches = active == rows;
        if (matches && !in_run)
            ends.push_back({c.end(), column[rows]});
        else if (matches && column[rows] < ends.back().distance)
            ends.back() = {c.end(), column[rows]};
        in_run = matches;
    }
    return ends;
}

/// Where the longest of the best matches with this end begins.
size_t match_start(std::string_view text, std::span<const char32_t> reversed_pattern, MatchEnd end) {
    auto column = first_column(reversed_pattern.size());
    size_t best = out_of_reach;
    size_t start = end.offset;
    size_t at = end.offset;
    for (size_t length = 1; at > 0 && length <= reversed_pattern.size() + end.distance; ++length) {
        auto c = utf8::decode_before(text, at);
        at = c.offset;
        advance(column, reversed_pattern, c.value, length);
        if (column.back() <= best) {
            best = column.back();
            start = at;
        }
    }
    return start;
}

Range whole_words(std::string_view text, Range range) {
    if (unicode::is_alphanumeric(utf8::decode(text, range.start).value))
        range.start = utf8::skip_back_while(text, range.start, unicode::is_alphanumeric);
    if (unicode::is_alphanumeric(utf8::decode_before(text, range.end).value))
        range.end = utf8::skip_while(text, range.end, unicode::is_alphanumeric);
    return range;
}

}  // namespace

size_t distance(std::span<const std::string_view> a, std::span<const std::string_view> b) {
    auto column = first_column(b.size());
    for (auto word : a)
        advance(column, b, word, column[0] + 1);
    return column.back();
}

std::vector<Hit> search(std::string_view text, std::u32string_view pattern, size_t limit) {
    const std::u32string reversed(pattern.rbegin(), pattern.rend());
    std::vector<Hit> hits;
    for (auto end : match_ends(text, pattern, limit))
        hits.push_back({whole_words(text, {match_start(text, reversed, end), end.offset}), end.distance});
    return hits;
}

}  // namespace quorbin::core::review::fuzzy
