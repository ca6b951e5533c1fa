/*
 * Resolves the visual part of a style and paints it, in an order that lets children go between
 * background and border. A box with children is painted by `paint_background`, then the children,
 * then `paint_border`; `paint` runs both for a leaf. Border widths come from the layout part, so
 * what is painted matches the room that layout leaves for it.
 */
#include "platform/layout/style_fields.h"

#include "platform/paint/scene.h"

namespace quorbin {

Corners CornerLengths::to_pixels(float rem_size) const {
    const auto pixels = [&](const std::optional<Length>& radius) {
        return radius ? radius->to_pixels(rem_size) : 0;
    };
    return {pixels(top_left), pixels(top_right), pixels(bottom_right), pixels(bottom_left)};
}

// The larger sizes are two layers: a wide one that falls further down, and a tighter one nearer
// the box. Their last number is negative in most layers.
std::vector<BoxShadow> standard_shadow(ShadowSize size) {
    constexpr Hsla shade = colors::black.alpha(0.1F);
    switch (size) {
    case ShadowSize::ExtraSmall: return {{shade.opacity(0.5F), {0, 1}, 2, 0}};
    case ShadowSize::Small: return {{shade, {0, 1}, 3, 0}, {shade, {0, 1}, 2, -1}};
    case ShadowSize::Medium: return {{shade, {0, 4}, 6, -1}, {shade, {0, 2}, 4, -2}};
    case ShadowSize::Large: return {{shade, {0, 10}, 15, -3}, {shade, {0, 4}, 6, -4}};
    case ShadowSize::ExtraLarge: return {{shade, {0, 20}, 25, -5}, {shade, {0, 8}, 10, -6}};
    }
    // Reached only by a value outside the enumerators; the box then gets an empty list.
    return {};
}

void BoxStyle::refine(const BoxStyle& other) {
    refine_field(visibility, other.visibility);
    refine_field(background, other.background);
    refine_field(border_color, other.border_color);
    refine_field(border_style, other.border_style);
    refine_field(corner_radii.top_left, other.corner_radii.top_left);
    refine_field(corner_radii.top_right, other.corner_radii.top_right);
    refine_field(corner_radii.bottom_right, other.corner_radii.bottom_right);
    refine_field(corner_radii.bottom_left, other.corner_radii.bottom_left);
    // The list is replaced as a whole, never merged. An empty list still counts as set, which is
    // how `shadow_none` takes away the shadows of the style beneath.
    refine_field(shadows, other.shadows);
    refine_field(opacity, other.opacity);
    refine_field(cursor, other.cursor);
    refine_field(cursor_with_alt, other.cursor_with_alt);
}

void StyleFields::refine(const StyleFields& other) {
    layout.refine(other.layout);
    box.refine(other.box);
    text.refine(other.text);
}

void StyleFields::paint_background(Scene& scene, Bounds bounds, float rem_size) const {
    if (!box.shadows && !box.background)
        return;
    // The clamp matters for radii far larger than the box, such as the 9999 pixels of
    // `rounded_full`. The shadows and the background share the result, so their corners agree.
    const Corners radii = box.corner_radii.to_pixels(rem_size).clamped_to(bounds.size);
    if (box.shadows)
        scene.paint_drop_shadows(bounds, radii, *box.shadows);
    if (box.background)
        scene.paint_quad({bounds, *box.background, radii});
    // Inset shadows come after the background, which would otherwise cover them; drop shadows come
    // before it for the opposite reason.
    if (box.shadows)
        scene.paint_inset_shadows(bounds, radii, *box.shadows);
}

void StyleFields::paint_border(Scene& scene, Bounds bounds, float rem_size) const {
    // Without a colour nothing is drawn, yet the border widths still take their room in
    // `content_bounds`.
    if (!box.border_color)
        return;
    const Edges widths = layout.border_pixels(rem_size, scene.scale_factor());
    if (widths.is_zero())
        return;
    scene.paint_quad({.bounds = bounds,
                      .corner_radii = box.corner_radii.to_pixels(rem_size),
                      .border_widths = widths,
                      .border_color = *box.border_color,
                      .border_style = box.border_style.value_or(BorderStyle::Solid)});
}

void StyleFields::paint(Scene& scene, Bounds bounds, float rem_size) const {
    paint_background(scene, bounds, rem_size);
    paint_border(scene, bounds, rem_size);
}

Bounds StyleFields::overflow_mask(Bounds bounds, Bounds outer, float rem_size, float scale_factor) const {
    Bounds mask = bounds.inset(layout.border_pixels(rem_size, scale_factor));
    for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        // An axis that does not clip takes the extent of `outer`, undoing the inset on that axis
        // alone. For a box from 10 to 110 on both axes with a border of 1, at a scale of 1 and
        // inside an `outer` from 0 to 200, hiding only the horizontal overflow gives 11 to 109
        // across and 0 to 200 down.
        if (layout.overflow(axis) == Overflow::Visible) {
            mask.origin[axis] = outer.origin[axis];
            mask.size[axis] = outer.size[axis];
        }
    }
    // A box that sticks out of `outer` must not widen the mask around it.
    return mask.intersect(outer);
}

}  // namespace quorbin
