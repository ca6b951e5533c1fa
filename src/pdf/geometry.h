#pragma once

#include <algorithm>
#include <cstddef>

// Positions on a page are in PDF points from the top-left corner of the page as displayed, y downwards.
// Pages count from 0.
namespace quorbin::pdf {

struct PageSize {
    float width = 0;
    float height = 0;

    bool operator==(const PageSize&) const = default;
};

struct PagePoint {
    size_t page = 0;
    float x = 0;
    float y = 0;

    bool operator==(const PagePoint&) const = default;
};

struct Rect {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;

    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float center_x() const { return (x0 + x1) * 0.5f; }
    float center_y() const { return (y0 + y1) * 0.5f; }

    /// The edges count as inside.
    bool contains(float x, float y) const { return x0 <= x && x <= x1 && y0 <= y && y <= y1; }

    /// How far a coordinate lies outside; 0 inside.
    float distance_x(float x) const { return std::max({x0 - x, x - x1, 0.0f}); }
    float distance_y(float y) const { return std::max({y0 - y, y - y1, 0.0f}); }

    /// The smallest rectangle that holds both.
    Rect hull(const Rect& other) const {
        return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
                std::max(y1, other.y1)};
    }

    bool operator==(const Rect&) const = default;
};

struct PageRect {
    size_t page = 0;
    Rect rect;

    PagePoint center() const { return {page, rect.center_x(), rect.center_y()}; }
};

/// An affine map, with its coefficients in PDF's order.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    double x_of(double x, double y) const { return a * x + c * y + e; }
    double y_of(double x, double y) const { return b * x + d * y + f; }

    /// The bounding box of the mapped corners.
    Rect map(const Rect& rect) const {
        const auto corner = [&](float x, float y) {
            const auto mapped_x = static_cast<float>(x_of(x, y));
            const auto mapped_y = static_cast<float>(y_of(x, y));
            return Rect{mapped_x, mapped_y, mapped_x, mapped_y};
        };
        return corner(rect.x0, rect.y0)
            .hull(corner(rect.x0, rect.y1))
            .hull(corner(rect.x1, rect.y0))
            .hull(corner(rect.x1, rect.y1));
    }
};

}  // namespace quorbin::pdf
