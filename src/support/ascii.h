#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Tests and mappings that know only ASCII, whatever the locale. They take bytes and code points alike.
namespace quorbin::ascii {

constexpr bool is_ascii(char32_t c) {
    return c < 0x80;
}
constexpr bool is_digit(char32_t c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_lower(char32_t c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool is_upper(char32_t c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool is_alpha(char32_t c) {
    return is_lower(c) || is_upper(c);
}
constexpr bool is_alphanumeric(char32_t c) {
    return is_alpha(c) || is_digit(c);
}
constexpr bool is_control(char32_t c) {
    return c < 0x20 || c == 0x7f;
}
/// Anything printable but the space.
constexpr bool is_graphic(char32_t c) {
    return c > 0x20 && c < 0x7f;
}
constexpr bool is_punctuation(char32_t c) {
    return is_graphic(c) && !is_alphanumeric(c);
}
/// A space or a tab.
constexpr bool is_blank(char32_t c) {
    return c == ' ' || c == '\t';
}
/// A space, tab, line feed, form feed or carriage return.
constexpr bool is_whitespace(char32_t c) {
    return is_blank(c) || c == '\n' || c == '\f' || c == '\r';
}
/// A space, tab, line feed or carriage return: what separates words within and across lines.
constexpr bool is_blank_or_break(char32_t c) {
    return is_blank(c) || c == '\n' || c == '\r';
}
/// The six characters that C's isspace takes in any locale: space, tab, line feed, vertical tab, form feed
/// and carriage return.
constexpr bool is_space(char32_t c) {
    return is_whitespace(c) || c == '\v';
}

template <std::integral Char>
constexpr Char to_lower(Char c) {
    return is_upper(c) ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <std::integral Char>
constexpr Char to_upper(Char c) {
    return is_lower(c) ? static_cast<Char>(c - 'a' + 'A') : c;
}

constexpr std::optional<int> hex_value(char32_t c) {
    c = to_lower(c);
    if (is_digit(c))
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return std::nullopt;
}

constexpr bool is_hex_digit(char32_t c) {
    return hex_value(c).has_value();
}

bool is_ascii(std::string_view text);
/// Where the run of ASCII bytes that starts at `from` ends.
size_t end_of_ascii(std::string_view text, size_t from = 0);
/// Whether the text is empty or nothing but spaces and tabs.
bool all_blank(std::string_view text);
/// Whether the text is empty or nothing but spaces, tabs and line breaks.
bool all_whitespace(std::string_view text);
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

bool equals_ignoring_case(std::string_view a, std::string_view b);
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix);
/// The offset of the first match at or after `from`.
std::optional<size_t> find_ignoring_case(std::string_view text, std::string_view needle, size_t from = 0);

}  // namespace quorbin::ascii
