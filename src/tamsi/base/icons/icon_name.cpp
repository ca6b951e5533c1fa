/*
 * Turns an icon's enum value into its file path by indexing a table built from the same list as
 * the enum, which keeps the two in step.
 */
#include "tamsi/base/icons/icon_name.h"

#include "tamsi/base/icons/icon_catalog.h"

namespace quorbin::tamsi {

#define ICON(identifier, name) "icons/" name ".svg",

std::string_view icon_path(IconName name) {
    static constexpr const char* paths[] = {
#include <icon_names.inc>
    };
    return paths[static_cast<std::size_t>(name)];
}

std::string_view icon_path(CatalogIcon name) {
    static constexpr const char* paths[] = {
#include <icon_catalog.inc>
    };
    return paths[static_cast<std::size_t>(name)];
}

}  // namespace quorbin::tamsi
