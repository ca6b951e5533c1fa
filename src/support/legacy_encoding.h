#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quorbin {

/// Encodings of one byte a character. In both every byte means a character, so decoding loses nothing.
enum class LegacyEncoding { Latin1, Windows1252 };

char32_t decode_legacy(char byte, LegacyEncoding encoding);
/// `bytes` as UTF-8.
std::string decode_legacy(std::string_view bytes, LegacyEncoding encoding);

/// The bytes of `text`, or the first character that the encoding cannot hold.
std::expected<std::string, char32_t> encode_legacy(std::string_view text, LegacyEncoding encoding);

}  // namespace quorbin
