#pragma once

#include "tamsi/component/theme/theme_color.h"
#include "tamsi/component/theme/theme_mode.h"

namespace quorbin::tamsi {

/// Parses a theme's colour texts and works out every colour that they leave out or get wrong. Thirteen
/// colours then come from `base`; all others follow from those.
ThemeTokens derive_tokens(const ThemeConfigColors& texts, ThemeMode mode, const ThemeColor& base);

}  // namespace quorbin::tamsi
