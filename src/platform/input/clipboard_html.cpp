#include "platform/input/clipboard_html.h"

#include "support/utf8.h"

#include <algorithm>
#include <optional>

namespace quorbin {

namespace {

std::string from_utf16(std::string_view bytes, bool little_endian) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i + (little_endian ? 0 : 1)]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + (little_endian ? 1 : 0)]);
        units[i] = static_cast<char16_t>(high << 8 | low);
    }
    return utf8::from_utf16(units);
}

/// UTF-16 of markup is mostly ASCII, so every other byte is zero; UTF-8 has no zero bytes at all.
std::optional<bool> utf16_order(std::string_view bytes) {
    size_t even_zeros = 0;
    size_t odd_zeros = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        (i % 2 == 0 ? even_zeros : odd_zeros) += bytes[i] == '\0' ? 1 : 0;
    const size_t units = bytes.size() / 2;
    if (units == 0 || 2 * std::max(even_zeros, odd_zeros) < units)
        return std::nullopt;
    return odd_zeros > even_zeros;
}

}  // namespace

std::string html_from_clipboard(std::string_view bytes) {
    std::string text;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        text = utf8::decode_lossy(bytes.substr(3));
    else if (bytes.starts_with("\xFF\xFE"))
        text = from_utf16(bytes.substr(2), true);
    else if (bytes.starts_with("\xFE\xFF"))
        text = from_utf16(bytes.substr(2), false);
    else if (const auto little_endian = utf16_order(bytes))
        text = from_utf16(bytes, *little_endian);
    else
        text = utf8::decode_lossy(bytes);
    // Some programs end the text with a NUL, which means nothing in HTML.
    std::erase(text, '\0');
    return text;
}

}  // namespace quorbin
