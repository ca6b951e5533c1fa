#pragma once

#include "support/result.h"

#include <cstdint>
#include <string_view>

namespace quorbin {

/// A colour as sRGB-encoded channels and a straight alpha, each from 0 to 1.
struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    /// The channels rounded to bytes, as 0xRRGGBBAA.
    std::uint32_t packed() const;

    friend bool operator==(const Rgba&, const Rgba&) = default;
};

/// The colour that styles and painting take. Every field runs from 0 to 1; the hue is a fraction of a turn.
/// The default is fully transparent.
struct Hsla {
    float h = 0;
    float s = 0;
    float l = 0;
    float a = 0;

    constexpr bool is_transparent() const { return a <= 0; }
    constexpr bool is_opaque() const { return a >= 1; }

    /// This colour with its alpha replaced.
    constexpr Hsla alpha(float value) const { return {h, s, l, unit(value)}; }
    /// This colour with its alpha multiplied by `factor`.
    constexpr Hsla opacity(float factor) const { return {h, s, l, a * unit(factor)}; }
    /// This colour faded by `amount`: 0 leaves it alone, 1 makes it transparent.
    constexpr Hsla fade_out(float amount) const { return opacity(1 - amount); }
    constexpr Hsla grayscale() const { return {h, 0, l, a}; }

    /// What is seen when `top` is laid over this colour, composited in sRGB.
    Hsla blend(Hsla top) const;

    Rgba to_rgba() const;
    static Hsla from_rgba(Rgba color);

    /// `value` limited to 0..1.
    static constexpr float unit(float value) { return value > 1 ? 1 : (value > 0 ? value : 0); }

    friend bool operator==(const Hsla&, const Hsla&) = default;
};

/// A colour from fields that are each limited to 0..1.
constexpr Hsla hsla(float h, float s, float l, float a = 1) {
    return {Hsla::unit(h), Hsla::unit(s), Hsla::unit(l), Hsla::unit(a)};
}

/// An opaque colour from 0xRRGGBB.
Hsla rgb(std::uint32_t hex);
/// A colour from 0xRRGGBBAA.
Hsla rgba(std::uint32_t hex);

/// Reads "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa", ignoring white space around it.
Result<Rgba> parse_hex_color(std::string_view text);

namespace colors {
inline constexpr Hsla transparent{0, 0, 0, 0};
inline constexpr Hsla transparent_white{0, 0, 1, 0};
inline constexpr Hsla black{0, 0, 0, 1};
inline constexpr Hsla white{0, 0, 1, 1};
inline constexpr Hsla red{0, 1, 0.5f, 1};
inline constexpr Hsla yellow{1.0f / 6, 1, 0.5f, 1};
inline constexpr Hsla green{1.0f / 3, 1, 0.25f, 1};
inline constexpr Hsla blue{2.0f / 3, 1, 0.5f, 1};
}  // namespace colors

/// One end of a gradient. `position` runs from 0 (the gradient's start) to 1 (its end).
struct ColorStop {
    Hsla color;
    float position = 0;

    friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

/// What fills a shape: one colour, or a linear gradient between two stops.
class Background {
public:
    constexpr Background() = default;
    constexpr Background(Hsla color) : from_{color, 0}, to_{color, 1} {}
    /// `angle` is in degrees, as in CSS: 0 runs towards the top, 90 towards the right.
    constexpr Background(float angle, ColorStop from, ColorStop to)
        : from_(from), to_(to), angle_(angle), is_gradient_(true) {}

    constexpr bool is_gradient() const { return is_gradient_; }
    constexpr bool is_transparent() const {
        return from_.color.is_transparent() && to_.color.is_transparent();
    }
    constexpr bool is_opaque() const { return from_.color.is_opaque() && to_.color.is_opaque(); }

    /// The solid colour, or that of a gradient's first stop.
    constexpr Hsla color() const { return from_.color; }
    constexpr float angle() const { return angle_; }
    constexpr ColorStop from() const { return from_; }
    constexpr ColorStop to() const { return to_; }

    /// This background with the alpha of its colours multiplied by `factor`.
    constexpr Background opacity(float factor) const {
        Background result = *this;
        result.from_.color = from_.color.opacity(factor);
        result.to_.color = to_.color.opacity(factor);
        return result;
    }

    friend bool operator==(const Background&, const Background&) = default;

private:
    ColorStop from_{{}, 0};
    ColorStop to_{{}, 1};
    float angle_ = 0;
    bool is_gradient_ = false;
};

constexpr Background linear_gradient(float angle, ColorStop from, ColorStop to) {
    return {angle, from, to};
}

}  // namespace quorbin
