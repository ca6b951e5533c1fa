#pragma once

#include "support/range.h"

#include <optional>
#include <string>
#include <string_view>

// Small readings of the LaTeX around a picture. Offsets and views refer to the text that was passed.
namespace quorbin::math {

/// `line` up to its comment.
std::string_view uncommented(std::string_view line);

/// Where the body starts, past any placement, if `text` begins with the environment `name`.
std::optional<size_t> header_end(std::string_view text, std::string_view name);

/// An algorithm float that shows `number` in its caption. Any other source stays as it is.
std::string numbered(std::string_view source, std::string_view number);

/// The first `\caption` outside comments.
std::optional<size_t> caption_at(std::string_view text);

/// The key of the label that lies in a float's caption, or right after it.
std::optional<std::string_view> algorithm_label(std::string_view text);

/// The inside of the braces that directly follow the first `\command` outside comments that has any.
std::optional<Range> argument_range(std::string_view text, std::string_view command);

}  // namespace quorbin::math
