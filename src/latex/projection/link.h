#pragma once

#include "latex/projection/view.h"

#include <string_view>

namespace quorbin::latex::projection {

/// Whether the occurrence is a `\url`, whose text is its address written as it stands: as text of a paragraph
/// its `_`, `%` or `#` would break the source. `chunk_text` is the text of the occurrence's chunk.
bool is_url(const Occurrence& occurrence, std::string_view chunk_text);

}  // namespace quorbin::latex::projection
