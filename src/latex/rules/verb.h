#pragma once

#include "latex/projection/projection.h"
#include "latex/rules/edit.h"

#include <optional>
#include <string_view>

// Typing into the body of a `\verb`, which must stay on one line and must not hold its own delimiter.

namespace quorbin::latex::rules::verb {

/// Whether the selection lies inside the body of one `\verb`.
bool in_verb(const projection::Projection& projection, Range selection);

/// Typing into a `\verb` body: line breaks become spaces, and a typed delimiter changes the delimiter.
/// Nothing where plain typing is right.
std::optional<Edit> typed(const projection::Projection& projection, Range selection, std::string_view text);

/// Deleting the one delimiter `start`..`end` of a formula or a `\verb` in the leaf: an empty one goes whole,
/// else the caret only steps over the delimiter to `target`. Nothing for other markup.
std::optional<Edit> delimiter(const projection::Projection& projection, std::size_t chunk, std::uint32_t leaf,
                              std::size_t start, std::size_t end, std::size_t target);

}  // namespace quorbin::latex::rules::verb
