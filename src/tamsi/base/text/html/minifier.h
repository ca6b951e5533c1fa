#pragma once

#include "tamsi/base/text/html/tree.h"

namespace quorbin::tamsi::base::text::html {

/// The tree as the shortest HTML that looks the same: white space is collapsed, and trimmed at the edges of
/// blocks; tags and quotes that a parser implies are left out.
std::string minify(const Node& root);

}  // namespace quorbin::tamsi::base::text::html
