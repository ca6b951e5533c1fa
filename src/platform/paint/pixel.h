#pragma once

#include "platform/paint/color.h"

#include <cstdint>

namespace quorbin {

/// A colour as 0xAARRGGBB, with the channels multiplied by the alpha.
using Pixel = std::uint32_t;

constexpr unsigned alpha_of(Pixel pixel) {
    return pixel >> 24;
}

/// All four channels times `amount` / 255, two at a time.
constexpr Pixel scaled(Pixel pixel, unsigned amount) {
    constexpr Pixel pair = 0x00FF00FF;
    constexpr Pixel half = 0x00800080;
    const Pixel low = (pixel & pair) * amount + half;
    const Pixel high = (pixel >> 8 & pair) * amount + half;
    return ((low + (low >> 8 & pair)) >> 8 & pair) | ((high + (high >> 8 & pair)) & ~pair);
}

/// `top` laid over `bottom`.
constexpr Pixel over(Pixel top, Pixel bottom) {
    return top + scaled(bottom, 255 - alpha_of(top));
}

/// The pixel for the straight colour 0xRRGGBBAA.
constexpr Pixel premultiplied(std::uint32_t rgba) {
    return scaled(0xFF000000 | rgba >> 8, rgba & 0xFF);
}

inline Pixel to_premultiplied(Hsla color) {
    return color.is_transparent() ? 0 : premultiplied(color.to_rgba().packed());
}

}  // namespace quorbin
