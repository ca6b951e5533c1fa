/*
 * Compares how light two colours look, from weighted sums of their linearised channels.
 */
#include "platform/paint/contrast.h"

#include <algorithm>
#include <cmath>

namespace quorbin {

float relative_luminance(Hsla color) {
    auto linear = [](float channel) {
        return channel <= 0.03928f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
    };
    const Rgba channels = color.to_rgba();
    return 0.2126f * linear(channels.r) + 0.7152f * linear(channels.g) + 0.0722f * linear(channels.b);
}

float contrast_ratio(Hsla a, Hsla b) {
    const auto [darker, lighter] = std::minmax({relative_luminance(a), relative_luminance(b)});
    // The 0.05 keeps black from dividing by zero: white against black gives 1.05 / 0.05 = 21.
    return (lighter + 0.05f) / (darker + 0.05f);
}

}  // namespace quorbin
