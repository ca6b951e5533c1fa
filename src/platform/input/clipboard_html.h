#pragma once

#include <string>
#include <string_view>

namespace quorbin {

/// The text of copied HTML, which some programs offer as UTF-16 (with or without a byte-order mark) and
/// others as UTF-8. Whatever the bytes, the result is valid UTF-8.
std::string html_from_clipboard(std::string_view bytes);

}  // namespace quorbin
