/*
 * Writes an index path as text that differs whenever section, row or column differs.
 */
#include "tamsi/base/index_path.h"

#include <fmt/core.h>

namespace quorbin::tamsi::base {

std::string to_string(const IndexPath& path) {
    return fmt::format("IndexPath(section: {}, row: {}, column: {})", path.section, path.row, path.column);
}

}  // namespace quorbin::tamsi::base
