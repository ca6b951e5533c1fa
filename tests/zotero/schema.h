#pragma once

#include "support/embedded.h"

#include <string>
#include <string_view>

namespace quorbin::embedded {
extern const EmbeddedFiles zotero_sql;
}

namespace quorbin::zotero {

/// The SQL of this folder, which a program that includes this header embeds as `zotero_sql`: `schema.sql`
/// makes an empty library with just the tables and columns that we read, and `library.sql` adds one work to
/// it. The scripts that drive the whole program load the same two files.
inline std::string test_sql(std::string_view file) {
    return std::string(embedded::zotero_sql.find(file).value());
}

}  // namespace quorbin::zotero
