#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <optional>
#include <string_view>

// One character typed into a cell of a tabular shown as a grid, where it opens or closes math or a group.

namespace quorbin::latex::rules::table::typed {

/// The edit for typing one of `$ ( ) [ ] ^ _ { }` in a cell; nothing when the ordinary typing rules apply.
std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text);

/// Whether the end of `before`, the text from a cell's start, lies inside a `\text` or `\mbox` group.
bool in_text_group(std::string_view before);

}  // namespace quorbin::latex::rules::table::typed
