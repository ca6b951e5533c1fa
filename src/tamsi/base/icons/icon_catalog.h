#pragma once

#include <cstdint>
#include <string_view>

namespace quorbin::tamsi {

/// Every icon that can be named. Those that are not an `IconName` show only if the application's
/// `AssetSource` has them.
enum class CatalogIcon : std::uint16_t {
#define ICON(identifier, name) identifier,
#include <icon_catalog.inc>
#undef ICON
};

std::string_view icon_path(CatalogIcon name);

}  // namespace quorbin::tamsi
