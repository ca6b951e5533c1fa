#pragma once

#include <string_view>

// The languages whose shorthands take the straight double quote, as babel and polyglossia name them.

namespace quorbin::latex {

/// Whether a word of `text` (a run of ASCII letters and digits) names such a language, in any case.
bool names_shorthand_language(std::string_view text);

}  // namespace quorbin::latex
