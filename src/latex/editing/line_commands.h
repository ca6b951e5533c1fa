#pragma once

#include "latex/editing/edit.h"

#include <optional>

namespace quorbin::latex::editing {

/// Comments the selected lines out, or back in if all of them are comments. Blank lines stay as they are.
Edit toggle_comment(std::string_view text, Range selection);

/// Makes the line where the selection starts a heading ("section"), or with no `level` plain text. A label
/// or comment that ends the line stays outside the title.
Edit set_heading_level(std::string_view text, Range selection, std::optional<std::string_view> level);

}  // namespace quorbin::latex::editing
