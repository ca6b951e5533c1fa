#pragma once

#include "platform/layout/geometry.h"

#include <algorithm>
#include <cstdint>

namespace quorbin {

/// A rectangle of whole device pixels, without its right and bottom edges.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    /// `bounds`, which is in device pixels, with each edge rounded.
    static PixelRect nearest(Bounds bounds);
    /// Every pixel that `bounds`, which is in device pixels, touches.
    static PixelRect around(Bounds bounds);

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool is_empty() const { return right <= left || bottom <= top; }
    constexpr std::int64_t area() const { return is_empty() ? 0 : std::int64_t{width()} * height(); }

    constexpr bool contains(PixelRect other) const { return intersect(other) == other; }
    constexpr bool intersects(PixelRect other) const { return !intersect(other).is_empty(); }
    constexpr PixelRect intersect(PixelRect other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    constexpr PixelRect united(PixelRect other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    constexpr PixelRect dilate(int amount) const {
        return {left - amount, top - amount, right + amount, bottom + amount};
    }
    constexpr PixelRect moved(int x, int y) const { return {left + x, top + y, right + x, bottom + y}; }

    constexpr Bounds to_bounds() const {
        return Bounds::from_edges(static_cast<float>(left), static_cast<float>(top),
                                  static_cast<float>(right), static_cast<float>(bottom));
    }

    constexpr bool operator==(const PixelRect&) const = default;
};

/// The nearest whole pixel, kept far enough inside `int` for sums not to overflow. Not a number gives 0.
inline int to_pixel(float position) {
    constexpr float limit = 1 << 26;
    const float raised = std::isnan(position) ? 0 : std::clamp(position, -limit, limit) + 0.5F;
    const int truncated = static_cast<int>(raised);  // Where `std::floor` would be a call into the library.
    return truncated - (static_cast<float>(truncated) > raised);
}

inline PixelRect PixelRect::nearest(Bounds bounds) {
    return {to_pixel(bounds.left()), to_pixel(bounds.top()), to_pixel(bounds.right()),
            to_pixel(bounds.bottom())};
}

inline PixelRect PixelRect::around(Bounds bounds) {
    return {to_pixel(std::floor(bounds.left())), to_pixel(std::floor(bounds.top())),
            to_pixel(std::ceil(bounds.right())), to_pixel(std::ceil(bounds.bottom()))};
}

}  // namespace quorbin
