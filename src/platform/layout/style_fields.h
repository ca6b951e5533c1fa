#pragma once

#include "platform/input/cursor_style.h"
#include "platform/layout/layout_style.h"
#include "platform/paint/shapes.h"
#include "platform/text/text_style.h"

#include <vector>

namespace quorbin {

class Scene;

enum class Visibility : std::uint8_t { Visible, Hidden };

/// An optional radius for each corner of a box.
struct CornerLengths {
    std::optional<Length> top_left;
    std::optional<Length> top_right;
    std::optional<Length> bottom_right;
    std::optional<Length> bottom_left;

    /// Unset corners are square.
    Corners to_pixels(float rem_size) const;

    bool operator==(const CornerLengths&) const = default;
};

enum class ShadowSize : std::uint8_t { ExtraSmall, Small, Medium, Large, ExtraLarge };

/// The soft black shadows of a surface that lies more or less high above the rest.
std::vector<BoxShadow> standard_shadow(ShadowSize size);

/// The part of a style that decides how a box looks, and moves nothing.
struct BoxStyle {
    std::optional<Visibility> visibility;
    std::optional<Background> background;
    std::optional<Hsla> border_color;
    std::optional<BorderStyle> border_style;
    CornerLengths corner_radii;
    std::optional<std::vector<BoxShadow>> shadows;
    /// Multiplies that of the boxes around it, and applies to the children too.
    std::optional<float> opacity;
    std::optional<CursorStyle> cursor;
    /// In place of `cursor` while Alt is held.
    std::optional<CursorStyle> cursor_with_alt;

    /// Takes over every field that `other` sets.
    void refine(const BoxStyle& other);

    bool operator==(const BoxStyle&) const = default;
};

/// The record behind `Style`. Every field is optional, so that styles can be laid over each other.
struct StyleFields {
    LayoutStyle layout;
    BoxStyle box;
    TextStyleRefinement text;

    /// Takes over every field that `other` sets.
    void refine(const StyleFields& other);

    /// What lies behind the children: shadows and the background.
    void paint_background(Scene& scene, Bounds bounds, float rem_size) const;
    /// What lies over them.
    void paint_border(Scene& scene, Bounds bounds, float rem_size) const;
    /// Both, for a box without children.
    void paint(Scene& scene, Bounds bounds, float rem_size) const;

    /// `outer`, the mask around a box at `bounds`, cut to the inside of its border on each axis that clips.
    Bounds overflow_mask(Bounds bounds, Bounds outer, float rem_size, float scale_factor) const;

    bool operator==(const StyleFields&) const = default;
};

}  // namespace quorbin
