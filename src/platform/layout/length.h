#pragma once

#include <cstdint>

namespace quorbin {

/// A distance in a style: `8_px`, `0.5_rem`, `relative(0.5)` or `auto_length`.
struct Length {
    enum class Unit : std::uint8_t { Auto, Pixels, Rems, Fraction };

    float value = 0;
    Unit unit = Unit::Pixels;

    constexpr Length() = default;
    /// A plain number is in pixels.
    constexpr Length(float pixels) : value(pixels) {}
    constexpr Length(float amount, Unit amount_unit) : value(amount), unit(amount_unit) {}

    constexpr bool is_auto() const { return unit == Unit::Auto; }
    /// Whether it is in pixels or rems, and so needs nothing to be a fraction of.
    constexpr bool is_absolute() const { return unit == Unit::Pixels || unit == Unit::Rems; }

    /// A fraction is one of `whole`, and auto counts as 0.
    constexpr float to_pixels(float rem_size, float whole = 0) const {
        switch (unit) {
        case Unit::Pixels: return value;
        case Unit::Rems: return value * rem_size;
        case Unit::Fraction: return value * whole;
        case Unit::Auto: break;
        }
        return 0;
    }

    constexpr Length operator-() const { return {-value, unit}; }
    constexpr Length operator*(float factor) const { return {value * factor, unit}; }
    constexpr Length operator/(float divisor) const { return {value / divisor, unit}; }
    constexpr bool operator==(const Length&) const = default;
};

inline constexpr Length auto_length{0, Length::Unit::Auto};

constexpr Length px(float pixels) {
    return {pixels, Length::Unit::Pixels};
}

/// A multiple of the window's base font size.
constexpr Length rems(float count) {
    return {count, Length::Unit::Rems};
}

/// A fraction of the parent's size; for a line height, of the font size.
constexpr Length relative(float fraction) {
    return {fraction, Length::Unit::Fraction};
}

constexpr Length operator""_px(unsigned long long pixels) {
    return px(static_cast<float>(pixels));
}

constexpr Length operator""_px(long double pixels) {
    return px(static_cast<float>(pixels));
}

constexpr Length operator""_rem(unsigned long long count) {
    return rems(static_cast<float>(count));
}

constexpr Length operator""_rem(long double count) {
    return rems(static_cast<float>(count));
}

}  // namespace quorbin
