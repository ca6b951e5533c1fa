#pragma once

#include <optional>
#include <string>
#include <string_view>

// Small readings of the LaTeX around a picture. Offsets and views refer to the text that was passed.
namespace quorbin::math {

/// Where the body starts, past any placement, if `text` begins with the environment `name`.
std::optional<size_t> header_end(std::string_view text, std::string_view name);

/// An algorithm float that shows `number` in its caption. Any other source stays as it is.
std::string numbered(std::string_view source, std::string_view number);

/// The key of the label that lies in a float's caption, or right after it.
std::optional<std::string_view> algorithm_label(std::string_view text);

}  // namespace quorbin::math
