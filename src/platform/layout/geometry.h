#pragma once

// Window geometry, in logical pixels: x grows to the right and y downwards.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorbin {

enum class Axis : std::uint8_t { Horizontal, Vertical };

constexpr Axis other_axis(Axis axis) {
    return axis == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;
}

/// One of eight points on a rectangle's outline.
enum class Anchor : std::uint8_t {
    TopLeft,
    TopCenter,
    TopRight,
    LeftCenter,
    RightCenter,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

/// `anchor` mirrored along `axis`: left and right swap for the horizontal one, top and bottom for the other.
constexpr Anchor flipped(Anchor anchor, Axis axis) {
    using enum Anchor;
    const bool horizontal = axis == Axis::Horizontal;
    switch (anchor) {
    case TopLeft: return horizontal ? TopRight : BottomLeft;
    case TopCenter: return horizontal ? TopCenter : BottomCenter;
    case TopRight: return horizontal ? TopLeft : BottomRight;
    case LeftCenter: return horizontal ? RightCenter : LeftCenter;
    case RightCenter: return horizontal ? LeftCenter : RightCenter;
    case BottomLeft: return horizontal ? BottomRight : TopLeft;
    case BottomCenter: return horizontal ? BottomCenter : TopCenter;
    case BottomRight: return horizontal ? BottomLeft : TopRight;
    }
    return anchor;
}

constexpr Anchor opposite(Anchor anchor) {
    return flipped(flipped(anchor, Axis::Horizontal), Axis::Vertical);
}

/// A position, or the offset between two.
struct Point {
    float x = 0;
    float y = 0;

    constexpr float& operator[](Axis axis) { return axis == Axis::Horizontal ? x : y; }
    constexpr float operator[](Axis axis) const { return axis == Axis::Horizontal ? x : y; }

    /// The distance from (0, 0).
    float magnitude() const { return std::hypot(x, y); }

    constexpr Point operator-() const { return {-x, -y}; }
    constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    constexpr Point operator*(float factor) const { return {x * factor, y * factor}; }
    constexpr Point operator/(float divisor) const { return {x / divisor, y / divisor}; }
    constexpr Point& operator+=(Point other) { return *this = *this + other; }
    constexpr Point& operator-=(Point other) { return *this = *this - other; }
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr float& operator[](Axis axis) { return axis == Axis::Horizontal ? width : height; }
    constexpr float operator[](Axis axis) const { return axis == Axis::Horizontal ? width : height; }

    constexpr bool is_empty() const { return !(width > 0 && height > 0); }
    /// The larger width and the larger height.
    constexpr Size max(Size other) const {
        return {std::max(width, other.width), std::max(height, other.height)};
    }
    constexpr Size min(Size other) const {
        return {std::min(width, other.width), std::min(height, other.height)};
    }

    constexpr Size operator+(Size other) const { return {width + other.width, height + other.height}; }
    constexpr Size operator-(Size other) const { return {width - other.width, height - other.height}; }
    constexpr Size operator*(float factor) const { return {width * factor, height * factor}; }
    constexpr Size operator/(float divisor) const { return {width / divisor, height / divisor}; }
    constexpr bool operator==(const Size&) const = default;
};

/// A thickness for each side of a box.
struct Edges {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;

    static constexpr Edges all(float value) { return {value, value, value, value}; }

    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
    constexpr Size size() const { return {horizontal(), vertical()}; }
    constexpr Point top_left() const { return {left, top}; }
    /// The left or the top side.
    constexpr float start(Axis axis) const { return axis == Axis::Horizontal ? left : top; }
    /// The right or the bottom side.
    constexpr float end(Axis axis) const { return axis == Axis::Horizontal ? right : bottom; }
    constexpr float max() const { return std::max({top, right, bottom, left}); }
    constexpr bool is_zero() const { return *this == Edges{}; }

    constexpr Edges operator+(Edges other) const {
        return {top + other.top, right + other.right, bottom + other.bottom, left + other.left};
    }
    constexpr Edges operator*(float factor) const {
        return {top * factor, right * factor, bottom * factor, left * factor};
    }
    constexpr bool operator==(const Edges&) const = default;
};

/// A radius for each corner of a box.
struct Corners {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;

    static constexpr Corners all(float value) { return {value, value, value, value}; }

    constexpr float max() const { return std::max({top_left, top_right, bottom_right, bottom_left}); }
    constexpr bool is_zero() const { return *this == Corners{}; }
    /// No radius more than half the shorter side of a box of `size`.
    constexpr Corners clamped_to(Size size) const {
        const float limit = std::max(0.0F, std::min(size.width, size.height) / 2);
        return {std::min(top_left, limit), std::min(top_right, limit), std::min(bottom_right, limit),
                std::min(bottom_left, limit)};
    }

    constexpr Corners operator*(float factor) const {
        return {top_left * factor, top_right * factor, bottom_right * factor, bottom_left * factor};
    }
    constexpr bool operator==(const Corners&) const = default;
};

/// A rectangle. It includes its left and top edges and excludes the other two.
struct Bounds {
    Point origin;
    Size size;

    static constexpr Bounds from_edges(float left, float top, float right, float bottom) {
        return {{left, top}, {right - left, bottom - top}};
    }
    static constexpr Bounds from_corners(Point top_left, Point bottom_right) {
        return from_edges(top_left.x, top_left.y, bottom_right.x, bottom_right.y);
    }
    static constexpr Bounds centered_at(Point center, Size size) {
        return {{center.x - size.width / 2, center.y - size.height / 2}, size};
    }
    /// The rectangle of `size` whose `anchor` lies at `position`.
    static constexpr Bounds from_anchor(Anchor anchor, Point position, Size size) {
        return {position - Bounds{{}, size}.corner(anchor), size};
    }

    constexpr float left() const { return origin.x; }
    constexpr float top() const { return origin.y; }
    constexpr float right() const { return origin.x + size.width; }
    constexpr float bottom() const { return origin.y + size.height; }
    constexpr float width() const { return size.width; }
    constexpr float height() const { return size.height; }
    constexpr float start(Axis axis) const { return origin[axis]; }
    constexpr float end(Axis axis) const { return origin[axis] + size[axis]; }

    constexpr Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
    constexpr Point top_right() const { return {right(), top()}; }
    constexpr Point bottom_left() const { return {left(), bottom()}; }
    constexpr Point bottom_right() const { return {right(), bottom()}; }
    constexpr Point corner(Anchor anchor) const {
        switch (anchor) {
        case Anchor::TopLeft: return origin;
        case Anchor::TopCenter: return {center().x, top()};
        case Anchor::TopRight: return top_right();
        case Anchor::LeftCenter: return {left(), center().y};
        case Anchor::RightCenter: return {right(), center().y};
        case Anchor::BottomLeft: return bottom_left();
        case Anchor::BottomCenter: return {center().x, bottom()};
        case Anchor::BottomRight: return bottom_right();
        }
        return origin;
    }

    constexpr bool is_empty() const { return size.is_empty(); }
    constexpr bool contains(Point point) const {
        return point.x >= left() && point.x < right() && point.y >= top() && point.y < bottom();
    }
    constexpr bool contains(Bounds other) const {
        return other.left() >= left() && other.right() <= right() && other.top() >= top() &&
               other.bottom() <= bottom();
    }
    /// Whether the two overlap; touching is not enough.
    constexpr bool intersects(Bounds other) const {
        return left() < other.right() && other.left() < right() && top() < other.bottom() &&
               other.top() < bottom();
    }
    /// The common area. Its size is never negative.
    constexpr Bounds intersect(Bounds other) const {
        const float x = std::max(left(), other.left());
        const float y = std::max(top(), other.top());
        return from_edges(x, y, std::max(x, std::min(right(), other.right())),
                          std::max(y, std::min(bottom(), other.bottom())));
    }
    /// The smallest rectangle around both, empty ones included.
    constexpr Bounds united(Bounds other) const {
        return from_edges(std::min(left(), other.left()), std::min(top(), other.top()),
                          std::max(right(), other.right()), std::max(bottom(), other.bottom()));
    }
    /// The nearest point within the rectangle or on its outline.
    constexpr Point clamp(Point point) const {
        return {std::max(left(), std::min(point.x, right())), std::max(top(), std::min(point.y, bottom()))};
    }

    /// Grown outwards on each side.
    constexpr Bounds dilate(Edges edges) const { return {origin - edges.top_left(), size + edges.size()}; }
    constexpr Bounds dilate(float amount) const { return dilate(Edges::all(amount)); }
    /// Shrunk on each side, to a size of no less than zero.
    constexpr Bounds inset(Edges edges) const {
        return {origin + edges.top_left(), (size - edges.size()).max({})};
    }
    constexpr Bounds inset(float amount) const { return inset(Edges::all(amount)); }

    constexpr Bounds operator+(Point offset) const { return {origin + offset, size}; }
    constexpr Bounds operator-(Point offset) const { return {origin - offset, size}; }
    constexpr Bounds operator*(float factor) const { return {origin * factor, size * factor}; }
    constexpr bool operator==(const Bounds&) const = default;
};

/// The nearest position that falls on a device pixel. Halves go up, so a snapped length does not depend on
/// which side of zero it lies.
inline float snap_to_device(float pixels, float scale_factor) {
    return std::floor(pixels * scale_factor + 0.5F) / scale_factor;
}

inline Point snap_to_device(Point point, float scale_factor) {
    return {snap_to_device(point.x, scale_factor), snap_to_device(point.y, scale_factor)};
}

/// Each edge is snapped by itself, so rectangles that touched still do.
inline Bounds snap_to_device(Bounds bounds, float scale_factor) {
    return Bounds::from_corners(snap_to_device(bounds.origin, scale_factor),
                                snap_to_device(bounds.bottom_right(), scale_factor));
}

}  // namespace quorbin
