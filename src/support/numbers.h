#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as text, the same in every locale.
namespace quorbin {

namespace detail {

/// `from_chars` accepts a minus sign but no plus sign.
constexpr std::string_view without_plus_sign(std::string_view text) {
    return text.starts_with('+') && !text.starts_with("+-") ? text.substr(1) : text;
}

}  // namespace detail

/// Reads all of `text` as an optional sign and digits. Nothing if anything else is there, white space
/// included, or if `Integer` cannot hold the number.
template <std::integral Integer>
std::optional<Integer> parse_integer(std::string_view text, int base = 10) {
    text = detail::without_plus_sign(text);
    Integer value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end ? std::optional(value) : std::nullopt;
}

/// Reads all of `text` as a decimal number such as "-1.5", ".5", "2." or "+1e3". The result is finite.
std::optional<double> parse_double(std::string_view text);
std::optional<float> parse_float(std::string_view text);

/// The fewest digits that read back as `value`, never with an exponent: "2", "0.1", "0.00001".
std::string format_number(double value);
std::string format_number(float value);

/// `value` rounded to at most `decimals` places, without trailing zeros: "0.5", "12".
std::string format_decimal(double value, int decimals);

/// "1,234,567".
std::string format_thousands(size_t value);

/// The count and the word for what it counts: "1 file", "3 files". Without `many`, that is `one` with an "s".
std::string counted(std::uint64_t count, std::string_view one);
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);

}  // namespace quorbin
