#pragma once

#include "platform/paint/color.h"

#include <string_view>

namespace quorbin::tamsi {

/// The entries of the built-in palette that colour texts may name.
enum class ColorName {
    White,
    Black,
    Neutral,
    Gray,
    Red,
    Orange,
    Amber,
    Yellow,
    Lime,
    Green,
    Emerald,
    Teal,
    Cyan,
    Sky,
    Blue,
    Indigo,
    Violet,
    Purple,
    Fuchsia,
    Pink,
    Rose,
};

/// The shade that a family stands for when none is named.
inline constexpr std::uint64_t default_shade = 500;

/// In any letter case.
Result<ColorName> parse_color_name(std::string_view text);

/// A family's shade at `step`: 50, 100, 200 ... 900 or 950. Any other gives the default shade. Black and
/// white have only one.
Hsla scale(ColorName name, std::uint64_t step);

}  // namespace quorbin::tamsi
