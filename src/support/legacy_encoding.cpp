/*
 * Converts between UTF-8 and two one-byte encodings, which differ only within bytes 0x80 to 0x9F.
 * One table covers that block for both directions; elsewhere a byte equals its code point.
 */
#include "support/legacy_encoding.h"

#include "support/utf8.h"

#include <optional>

namespace quorbin {
namespace {

/// What Windows-1252 has where Latin-1 has its second block of controls. Five of them stay controls.
constexpr std::u32string_view windows_block = U"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
constexpr char32_t block_start = 0x80;
// Positions in the table stand for bytes, so a character too few would shift all that follow.
static_assert(windows_block.size() == 32);

std::optional<char> encode_char(char32_t c, LegacyEncoding encoding) {
    // The round trip refuses U+0080 in Windows-1252, where byte 0x80 means €. That character is at
    // index 0 of the table and so encodes as 0x80.
    if (c <= 0xFF && decode_legacy(static_cast<char>(c), encoding) == c)
        return static_cast<char>(c);
    if (encoding == LegacyEncoding::Windows1252 && windows_block.contains(c))
        return static_cast<char>(block_start + windows_block.find(c));
    return std::nullopt;
}

}  // namespace

char32_t decode_legacy(char byte, LegacyEncoding encoding) {
    // Where char is signed, 0xE9 would otherwise widen to a huge number.
    const char32_t c = static_cast<unsigned char>(byte);
    const bool in_block = c >= block_start && c < block_start + windows_block.size();
    return encoding == LegacyEncoding::Windows1252 && in_block ? windows_block[c - block_start] : c;
}

std::string decode_legacy(std::string_view bytes, LegacyEncoding encoding) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        utf8::append(text, decode_legacy(byte, encoding));
    return text;
}

std::expected<std::string, char32_t> encode_legacy(std::string_view text, LegacyEncoding encoding) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const utf8::Char c : utf8::chars(text)) {
        const auto byte = encode_char(c.value, encoding);
        if (!byte)
            return std::unexpected(c.value);
        bytes += *byte;
    }
    return bytes;
}

}  // namespace quorbin
