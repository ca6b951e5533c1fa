/*
 * Reads and writes numbers with charconv and fmt calls that ignore the locale.
 */
#include "support/numbers.h"

#include "support/strings.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace quorbin {
namespace {

template <typename Float>
std::optional<Float> parse_finite(std::string_view text) {
    text = detail::without_plus_sign(text);
    Float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", which isfinite turns away; `stop` short of the end
    // means trailing text, as in "1.5x".
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <typename Float>
std::string format_shortest(Float value) {
    std::array<char, 400> digits;  // The smallest double has 324 decimals.
    // With a sign and "0." the smallest takes 327 characters, and the largest double has 309
    // digits, so the buffer cannot run out.
    const auto written = std::to_chars(digits.begin(), digits.end(), value, std::chars_format::fixed);
    return {digits.begin(), written.ptr};
}

}  // namespace

std::optional<double> parse_double(std::string_view text) {
    return parse_finite<double>(text);
}

std::optional<float> parse_float(std::string_view text) {
    return parse_finite<float>(text);
}

std::string format_number(double value) {
    return format_shortest(value);
}

// Stays a float: 0.1f gives "0.1", but widened to a double it would give "0.10000000149011612".
std::string format_number(float value) {
    return format_shortest(value);
}

std::string format_decimal(double value, int decimals) {
    std::string text = fmt::format("{:.{}f}", value, decimals);
    // Without the check, 100 with no decimals would lose its zeros. 12 with two goes from "12.00"
    // through "12." to "12".
    if (text.contains('.'))
        text.resize(without_suffix(trim_end(text, "0"), ".").size());
    // -0.001 with two decimals arrives here as "-0".
    return text == "-0" ? "0" : text;
}

std::string format_thousands(size_t value) {
    return fmt::format("{}", fmt::group_digits(value));
}

std::string counted(std::uint64_t count, std::string_view one) {
    return fmt::format("{} {}{}", count, one, count == 1 ? "" : "s");
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

}  // namespace quorbin
