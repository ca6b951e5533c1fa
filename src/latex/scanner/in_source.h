#pragma once

#include <string_view>

namespace quorbin::latex {

/// Whether the end of `prefix` lies in source rather than prose: in a comment, or in an argument such as a
/// key, a path, an address or a definition.
bool in_source(std::string_view prefix);

}  // namespace quorbin::latex
