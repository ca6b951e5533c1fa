#pragma once

#include "platform/text/text_style.h"

namespace quorbin::application {

/// The wavy underline of a misspelled word, in the theme's colour for mistakes, in both editors.
HighlightStyle misspelling_style();

}  // namespace quorbin::application
