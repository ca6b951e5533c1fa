#pragma once

#include "support/range.h"

#include <optional>
#include <string_view>

// Finding commands in LaTeX source while stepping over comments and escaped characters.
namespace quorbin::latex {

/// The first `\caption` outside comments.
std::optional<std::size_t> caption_at(std::string_view text);

/// The inside of the braces that directly follow the first `\command` outside comments that has any, or its
/// bracketed optional argument.
std::optional<Range> argument_range(std::string_view text, std::string_view command);

}  // namespace quorbin::latex
