/*
 * Turns bytes into ASCII text and back, with no state between calls. The decoders differ in how
 * they take bad input: base64 gives nothing at the first wrong digit, while percent decoding
 * passes through what it cannot read. A data URL goes through both, percent decoding first.
 */
#include "support/codec.h"

#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"

#include <fmt/core.h>

#include <cstdint>

namespace quorbin {
namespace {

std::optional<uint32_t> base64_value(char c) {
    if (ascii::is_upper(c))
        return c - 'A';
    if (ascii::is_lower(c))
        return c - 'a' + 26;
    if (ascii::is_digit(c))
        return c - '0' + 52;
    if (c == '+' || c == '/')
        return c == '+' ? 62 : 63;
    return std::nullopt;
}

std::optional<char> escaped_byte(std::string_view text) {
    if (text.size() < 3 || text[0] != '%')
        return std::nullopt;
    const auto high = ascii::hex_value(text[1]);
    const auto low = ascii::hex_value(text[2]);
    return high && low ? std::optional(static_cast<char>(*high << 4 | *low)) : std::nullopt;
}

}  // namespace

std::string encode_hex(std::string_view bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes)
        text += {digits[byte >> 4], digits[byte & 0xF]};
    return text;
}

std::optional<std::string> decode_base64(std::string_view text) {
    std::string compact(text);
    std::erase_if(compact, ascii::is_whitespace);
    std::string_view digits = compact;
    // Padding comes off only when it fills the text to a multiple of four: "QQ==" becomes "QQ",
    // but "QQ=" keeps its sign and fails in `base64_value`.
    if (digits.size() % 4 == 0)
        digits = without_suffix(without_suffix(digits, "="), "=");
    // A lone last digit carries six bits, too few for a byte.
    if (digits.size() % 4 == 1)
        return std::nullopt;

    std::string bytes;
    uint32_t bits = 0;
    int bit_count = 0;
    for (const char digit : digits) {
        const auto value = base64_value(digit);
        if (!value)
            return std::nullopt;
        // Bits already written are not cleared; they move up, and the cast below drops them. For
        // "TW", 19 << 6 | 22 is 1238, and 1238 >> 4 is 77, an "M".
        bits = bits << 6 | *value;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes += static_cast<char>(bits >> bit_count);
        }
    }
    return bytes;
}

std::string percent_encode(std::string_view bytes, std::string_view keep) {
    std::string text;
    for (const char byte : bytes) {
        if (ascii::is_alphanumeric(byte) || std::string_view("-._~").contains(byte) || keep.contains(byte))
            text += byte;
        else
            text += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
    }
    return text;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        const auto escaped = escaped_byte(text);
        bytes += escaped.value_or(text.front());
        // Decoded bytes are not looked at again, so "%2541" becomes "%41".
        text.remove_prefix(escaped ? 3 : 1);
    }
    return bytes;
}

std::optional<DataUrl> parse_data_url(std::string_view url) {
    constexpr std::string_view scheme = "data:";
    url = trim(slice_to(url, url.find('#')));
    const auto halves = split_once(slice_from(url, scheme.size()), ",");
    if (!halves || !ascii::starts_with_ignoring_case(url, scheme))
        return std::nullopt;

    const std::string header = ascii::to_lower(halves->first);
    const std::vector<std::string_view> parameters = split(header, ';');
    std::optional<std::string> bytes = percent_decode(halves->second);
    // Only the last parameter can be the base64 mark, and only after a semicolon: in
    // "data:base64,x" the word stands where the type would.
    if (parameters.size() > 1 && trim(parameters.back()) == "base64")
        bytes = decode_base64(*bytes);
    if (!bytes)
        return std::nullopt;
    const std::string_view type = trim(parameters.front());
    return DataUrl{std::string(type.contains('/') ? type : "text/plain"), std::move(*bytes)};
}

}  // namespace quorbin
