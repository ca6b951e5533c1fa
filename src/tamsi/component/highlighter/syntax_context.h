#pragma once

#include "tamsi/base/input/language/language.h"

namespace quorbin::tamsi::highlighter {

/// Tells strings and comments from code by the language's grammar; null if it has none. A text that takes
/// longer than 5 ms to parse counts as code throughout.
std::shared_ptr<base::input::SyntaxContextProvider> syntax_context_provider(std::string_view language);

}  // namespace quorbin::tamsi::highlighter
