#pragma once

#include "tamsi/component/theme/theme_color.h"

// Colours as theme files write them: "#0433ff", "blue-600/50", "linear-gradient(to top, #000 20%, white)".
namespace quorbin::tamsi {

/// A hexadecimal colour, or a palette family with an optional shade and an optional opacity in per cent.
Result<Hsla> try_parse_color(std::string_view text);

/// A linear gradient with an optional direction and exactly two stops.
Result<Background> parse_linear_gradient(std::string_view text);

/// A colour or a gradient.
Result<ThemeToken> try_parse_theme_token(std::string_view text);

/// A colour or a gradient, with no alpha above `max_alpha`.
Result<Background> try_parse_background_clamped(std::string_view text, float max_alpha);

}  // namespace quorbin::tamsi
