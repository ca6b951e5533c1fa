#pragma once

#include <cstdint>
#include <string_view>

namespace quorbin {

/// The direction in which the user's language is read.
enum class LayoutDirection : std::uint8_t { LeftToRight, RightToLeft };

/// The direction of the language that a tag such as "ar-EG" or "he_IL.UTF-8" names.
LayoutDirection layout_direction_from_locale(std::string_view tag);

/// The application global behind `layout_direction`.
struct GlobalLayoutDirection {
    LayoutDirection direction = LayoutDirection::LeftToRight;
};

/// Takes the direction from the system's locale, unless one is installed already.
void init_layout_direction();

/// The installed direction; left to right if there is none.
LayoutDirection layout_direction();

inline bool is_right_to_left() {
    return layout_direction() == LayoutDirection::RightToLeft;
}

}  // namespace quorbin
