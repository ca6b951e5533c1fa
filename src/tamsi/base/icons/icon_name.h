#pragma once

#include <cstdint>
#include <string_view>

namespace quorbin::tamsi {

/// The icons that come with the component library, from assets/icons/names.txt.
enum class IconName : std::uint8_t {
#define ICON(identifier, name) identifier,
#include <icon_names.inc>
#undef ICON
};

/// "icons/chevron-down.svg"
std::string_view icon_path(IconName name);

/// Anything that names an icon's file.
template <typename Name>
concept IconNamed = requires(Name name) { std::string_view(icon_path(name)); };

}  // namespace quorbin::tamsi
