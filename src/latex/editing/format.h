#pragma once

#include "latex/editing/edit.h"
#include "support/result.h"

namespace quorbin::latex::editing {

/// Turns a command such as "textbf" on or off for the selection as a word processor would, wrapping,
/// unwrapping, splitting or merging its groups. Where that would unbalance the braces, the error is a
/// sentence for the user.
Result<Edit> toggle_format(std::string_view text, Range selection, std::string_view target);

}  // namespace quorbin::latex::editing
