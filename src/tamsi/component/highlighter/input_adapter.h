#pragma once

#include "tamsi/base/input/language/highlighter.h"

namespace quorbin::tamsi::highlighter {

/// Makes highlighters for code editors from the `LanguageRegistry`. They parse on the main thread only what
/// takes a few milliseconds, and the rest in the background.
const base::input::HighlighterFactory& input_highlighter_factory();

}  // namespace quorbin::tamsi::highlighter
