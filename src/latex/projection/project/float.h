#pragma once

#include "latex/projection/offset.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The markup that a float may hold between its parts, which the view hides.

namespace quorbin::latex::projection::project::floats {

/// What `float_markup` finds in a stretch of text.
inline constexpr std::uint8_t row_break = 1;
/// The stretch holds something that the view cannot hide.
inline constexpr std::uint8_t unhidable = 2;

/// `unhidable`, or a set of bits of which `row_break` tells that the text breaks the row of sub-figures.
/// `name` is the environment whose own begin and end commands may stand in the text.
std::uint8_t float_markup(std::string_view text, std::string_view name);

/// The text after a one-line `[...]` at its start.
std::optional<std::string_view> optional_bracket(std::string_view text);

}  // namespace quorbin::latex::projection::project::floats
