#pragma once

#include "platform/paint/color.h"

namespace quorbin::tamsi {

/// A colour in the space where equal steps look equal. `l` runs from 0 for black to 1 for white.
struct Oklab {
    float l = 0;
    float a = 0;
    float b = 0;
};

/// Ignores the alpha.
Oklab rgb_to_oklab(Rgba color);
/// Opaque, with each channel limited to 0..1.
Rgba oklab_to_rgb(Oklab color);

/// `weight` parts of `color` and the rest of `other`. Each counts by its alpha too, so that a transparent
/// colour adds no hue.
Hsla mix_oklab(Hsla color, Hsla other, float weight);

}  // namespace quorbin::tamsi
