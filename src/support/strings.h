#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every view that these return points into the text that was passed. "White space" is Unicode's.
namespace quorbin {

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

/// These remove any of `characters`, however many there are, in place of white space.
std::string_view trim(std::string_view text, std::string_view characters);
std::string_view trim_start(std::string_view text, std::string_view characters);
std::string_view trim_end(std::string_view text, std::string_view characters);

/// Whether the text is empty or all white space.
bool is_blank(std::string_view text);
/// The spaces and tabs that the text starts with.
std::string_view indentation(std::string_view text);
/// The words of the text joined by single spaces.
std::string collapse_whitespace(std::string_view text);

/// The rest of the text, if it has that prefix or suffix.
std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix);
std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix);
/// The text with that prefix or suffix removed once, if it is there.
std::string_view without_prefix(std::string_view text, std::string_view prefix);
std::string_view without_suffix(std::string_view text, std::string_view suffix);
/// Removes `prefix` from `text`, and says whether it was there.
bool consume_prefix(std::string_view& text, std::string_view prefix);

/// The pieces between separators, empty ones included: always one more than there are separators.
std::vector<std::string_view> split(std::string_view text, char separator);
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
/// The pieces between separators, trimmed, without the empty ones.
std::vector<std::string_view> split_trimmed(std::string_view text, char separator);
/// The runs of characters that are not white space.
std::vector<std::string_view> split_whitespace(std::string_view text);

using StringHalves = std::pair<std::string_view, std::string_view>;
/// What lies before and after the first separator.
std::optional<StringHalves> split_once(std::string_view text, std::string_view separator);
/// What lies before and after the last separator.
std::optional<StringHalves> rsplit_once(std::string_view text, std::string_view separator);

/// The lines without their LF or CRLF. A final line end starts no further line, so "" has none.
std::vector<std::string_view> lines(std::string_view text);
/// The same lines with their line ends: joined, they are the text.
std::vector<std::string_view> lines_with_ends(std::string_view text);
/// Removes the first line from `text` and returns it without its LF or CRLF.
std::string_view take_line(std::string_view& text);
std::string_view first_line(std::string_view text);
/// Where the line around `offset` starts.
size_t line_start(std::string_view text, size_t offset);
/// The offset of the first LF at or after `offset`, else the end of the text.
size_t line_end(std::string_view text, size_t offset);

/// Occurrences are found from the left and do not overlap. An empty needle occurs nowhere.
size_t count_occurrences(std::string_view text, std::string_view needle);
std::string replace_all(std::string_view text, std::string_view needle, std::string_view replacement);
std::string replace_first(std::string_view text, std::string_view needle, std::string_view replacement);

std::string repeat(std::string_view text, size_t count);
/// A text of more than `limit` characters becomes its first `limit` and "…".
std::string ellipsize(std::string_view text, size_t limit);
/// The text with each line break (LF, VT, FF, CR, CR LF, NEL, U+2028 and U+2029) shown as "⏎", so that a
/// name, which may hold them, is drawn on one line.
std::string one_line(std::string_view text);

/// The bytes that two texts share at their start, and at their end, in whole characters.
size_t common_prefix_size(std::string_view a, std::string_view b);
size_t common_suffix_size(std::string_view a, std::string_view b);
/// Where a text's new version differs from its old one: the bytes that the two share at their start, at most
/// `most_front`, and after those at their end, at most `most_back`, in whole characters.
struct SharedEnds {
    size_t front = 0;
    size_t back = 0;
};
SharedEnds shared_ends(std::string_view before, std::string_view after, size_t most_front, size_t most_back);

/// Joins a range of strings, or of whatever `project` makes a string of.
template <typename Parts, typename Projection = std::identity>
std::string join(Parts&& parts, std::string_view separator, Projection project = {}) {
    std::string joined;
    std::string_view pending;
    for (auto&& part : parts) {
        joined += std::exchange(pending, separator);
        joined += std::invoke(project, part);
    }
    return joined;
}

}  // namespace quorbin
