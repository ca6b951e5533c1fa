#pragma once

#include "tamsi/base/text/model/block.h"

namespace quorbin::tamsi::base::text {

/// The bullet or number of the item with the index `ordinal`, in a list inside `depth` others.
std::string list_item_prefix(const ListBlock& list, size_t ordinal, size_t depth);

}  // namespace quorbin::tamsi::base::text
