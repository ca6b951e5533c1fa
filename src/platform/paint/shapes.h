#pragma once

#include "platform/layout/geometry.h"
#include "platform/paint/color.h"

#include <cstdint>

namespace quorbin {

enum class BorderStyle : std::uint8_t { Solid, Dashed };

/// A box: `Quad{bounds, color}` is a plain filled one. The border lies inside the bounds, over the
/// background.
struct Quad {
    Bounds bounds;
    Background background;
    Corners corner_radii;  ///< Limited to half the shorter side.
    Edges border_widths;
    Hsla border_color;
    BorderStyle border_style = BorderStyle::Solid;

    bool operator==(const Quad&) const = default;
};

/// As in CSS.
struct BoxShadow {
    Hsla color;
    Point offset;
    float blur_radius = 0;
    float spread_radius = 0;
    bool inset = false;

    bool operator==(const BoxShadow&) const = default;
};

/// How an icon is drawn: scaled and then turned about its centre, and then moved.
struct Transformation {
    Size scale{1, 1};
    float rotation = 0;  ///< In radians, clockwise.
    Point translation;

    bool operator==(const Transformation&) const = default;
};

}  // namespace quorbin
