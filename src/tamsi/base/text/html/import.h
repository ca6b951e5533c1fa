#pragma once

#include "support/result.h"
#include "tamsi/base/text/model/block.h"

namespace quorbin::tamsi::base::text::html {

/// An HTML text as one block, without source spans. Malformed HTML is repaired as a browser would; see
/// `parse_tree` for what fails. Any thread.
Result<BlockNode> parse(std::string_view text);

}  // namespace quorbin::tamsi::base::text::html
