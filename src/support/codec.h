#pragma once

#include <optional>
#include <string>
#include <string_view>

// Bytes written as ASCII.
namespace quorbin {

/// Two lower-case digits a byte.
std::string encode_hex(std::string_view bytes);

/// White space is skipped and the padding may be left out. Nothing if the text is not base64.
std::optional<std::string> decode_base64(std::string_view text);

/// Writes every byte as "%XX" except ASCII letters, digits, "-._~" and those in `keep`.
std::string percent_encode(std::string_view bytes, std::string_view keep = "");
/// A percent sign without two hexadecimal digits stays. The result need not be UTF-8.
std::string percent_decode(std::string_view text);

struct DataUrl {
    /// In lower case and without parameters, such as "image/png".
    std::string mime_type;
    std::string bytes;
};

/// Nothing if `url` is no "data:" URL or its payload is damaged.
std::optional<DataUrl> parse_data_url(std::string_view url);

}  // namespace quorbin
