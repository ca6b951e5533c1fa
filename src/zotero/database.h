#pragma once

#include "os/path.h"
#include "support/result.h"
#include "zotero/item.h"

#include <vector>

namespace quorbin::zotero::database {

/// The citable items of the user's own and group libraries, oldest first. Blocks, and reads a snapshot of
/// the data folder: nothing in it is ever written or locked.
Result<std::vector<Item>> read(const Path& folder);

}  // namespace quorbin::zotero::database
