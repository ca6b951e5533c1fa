#pragma once

#include <optional>
#include <string>
#include <string_view>

// Physical quantities of the siunitx commands as compact plain text, such as "3.2×10⁵ m/s²" or "90°".
namespace quorbin::latex::projection::quantity {

/// The text of one or two argument groups: `{\kilo\gram}`, `{3.2e5}{\metre\per\second}`.
std::optional<std::string> shown(std::string_view arguments);

/// A unit argument, written with unit commands or literally (`m^2`).
std::optional<std::string> unit_text(std::string_view unit);

/// The text after a `^`, its leading exponent in superscript characters.
std::string power(std::string_view text);

/// `-` and the digits as superscript characters; any other character unchanged.
char32_t superscript(char32_t c);

}  // namespace quorbin::latex::projection::quantity
