#pragma once

#include "platform/paint/color.h"

namespace quorbin {

// As WCAG 2.0 defines them. Alpha is ignored.

/// From 0 for black to 1 for white.
float relative_luminance(Hsla color);
/// From 1 for colours that are equally light to 21 for black and white.
float contrast_ratio(Hsla a, Hsla b);

}  // namespace quorbin
