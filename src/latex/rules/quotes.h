#pragma once

#include "latex/projection/projection.h"
#include "support/range.h"

#include <optional>
#include <string_view>

// A straight double quote typed into prose becomes LaTeX's opening or closing quote.

namespace quorbin::latex::rules::quotes {

/// Two grave accents or two apostrophes for a typed `"`; nothing where the quote stays straight.
std::optional<std::string_view> curly(const projection::Projection& projection, Range selection,
                                      std::string_view text);

/// Whether a language command of the text names a language whose shorthands use `"`.
bool has_shorthand_language(std::string_view text);

}  // namespace quorbin::latex::rules::quotes
