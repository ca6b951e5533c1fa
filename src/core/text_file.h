#pragma once

#include "os/path.h"
#include "support/result.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

/// Every file that is shown or edited as text is read here, and written back in the encoding it was found in.
namespace quorbin::core::text_file {

enum class Encoding { Utf8, Utf8Bom, Latin1, Windows1252 };

/// The name in messages and in the status bar, such as "UTF-8 with BOM".
std::string_view label(Encoding encoding);

struct Decoded {
    std::string text;  ///< UTF-8, without a byte-order mark.
    Encoding encoding = Encoding::Utf8;
};

/// The first character of a text that an encoding cannot hold.
struct Unrepresentable {
    char32_t ch;
    Encoding encoding;

    std::string message() const;
    operator Error() const { return Error(message()); }
};

inline constexpr size_t size_limit = 2 << 20;

/// The bytes of a regular file of at most `size_limit` bytes. Errors name the file.
Result<std::string> read_bytes(const Path& path);

/// None for what is not text. Real UTF-8 is always read as such; otherwise the file's own `inputenc` line
/// decides, then `fallback` (such as what the main document declares), then the look of the bytes.
std::optional<Decoded> decode(std::string_view bytes, std::optional<Encoding> fallback = std::nullopt);

Result<Decoded> read(const Path& path, std::optional<Encoding> fallback = std::nullopt);

/// The text of a file, for callers that do not write it back.
Result<std::string> read_text(const Path& path);

/// What the first `\usepackage[...]{inputenc}` with a known option declares.
std::optional<Encoding> inputenc(std::string_view bytes);
std::optional<Encoding> declared_encoding(const Path& path);

std::expected<std::string, Unrepresentable> encode(std::string_view text, Encoding encoding);

/// `text` with its legacy `inputenc` options replaced by utf8; none if it has no such option.
std::optional<std::string> rewrite_inputenc_to_utf8(std::string_view text);

/// The text to save when a file that was read in `encoding` is converted to UTF-8. Beyond the rewrite above,
/// the characters of a latin9 or applemac file, which are shown by a near encoding, become the ones that TeX
/// read.
std::string convert_to_utf8(std::string_view text, Encoding encoding);

}  // namespace quorbin::core::text_file
