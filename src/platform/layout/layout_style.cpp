/*
 * Resolves the optional lengths of a layout style to pixels and lays one style over another, field
 * by field. Border widths are rounded to device pixels first, and the content box is then found by
 * taking padding and those rounded borders off the outer box.
 */
#include "platform/layout/layout_style.h"

namespace quorbin {

Edges EdgeLengths::to_pixels(float rem_size, Size whole) const {
    const auto pixels = [&](const std::optional<Length>& length, float basis) {
        return length ? length->to_pixels(rem_size, basis) : 0;
    };
    // With a `whole` of 200 by 100, `relative(0.5)` gives 50 at the top and 100 at the left.
    return {pixels(top, whole.height), pixels(right, whole.width), pixels(bottom, whole.height),
            pixels(left, whole.width)};
}

void EdgeLengths::refine(const EdgeLengths& other) {
    refine_field(top, other.top);
    refine_field(right, other.right);
    refine_field(bottom, other.bottom);
    refine_field(left, other.left);
}

void SizeLengths::refine(const SizeLengths& other) {
    refine_field(width, other.width);
    refine_field(height, other.height);
}

Edges LayoutStyle::border_pixels(float rem_size, float scale_factor) const {
    const auto whole = [&](float width) {
        // At a scale of 1.25, a width of 1.5 covers 1.875 device pixels, which floors to 1 and
        // comes back as 0.8. At a scale of 1, 0.5 would floor to 0, so the maximum lifts it to 1.
        // A width of 0 or less stays out of that and gives no border.
        return width > 0 ? std::max(1.0F, std::floor(width * scale_factor)) / scale_factor : 0;
    };
    // No `whole` is passed, so a border width given as a fraction comes to 0.
    const Edges edges = border_widths.to_pixels(rem_size);
    return {whole(edges.top), whole(edges.right), whole(edges.bottom), whole(edges.left)};
}

Bounds LayoutStyle::content_bounds(Bounds bounds, float rem_size, float scale_factor) const {
    const Edges frame = padding.to_pixels(rem_size, bounds.size) + border_pixels(rem_size, scale_factor);
    return snap_to_device(bounds.inset(frame), scale_factor);
}

// Unset fields of `other` leave this style's values alone, so the later style wins only where it
// says something. A new field needs its own line here, or it is lost whenever styles are combined.
void LayoutStyle::refine(const LayoutStyle& other) {
    refine_field(display, other.display);
    refine_field(position, other.position);
    refine_field(overflow_x, other.overflow_x);
    refine_field(overflow_y, other.overflow_y);
    inset.refine(other.inset);
    size.refine(other.size);
    min_size.refine(other.min_size);
    max_size.refine(other.max_size);
    refine_field(aspect_ratio, other.aspect_ratio);
    margin.refine(other.margin);
    padding.refine(other.padding);
    border_widths.refine(other.border_widths);
    refine_field(flex_direction, other.flex_direction);
    refine_field(flex_wrap, other.flex_wrap);
    refine_field(align_items, other.align_items);
    refine_field(align_content, other.align_content);
    refine_field(justify_content, other.justify_content);
    gap.refine(other.gap);
    refine_field(align_self, other.align_self);
    refine_field(flex_basis, other.flex_basis);
    refine_field(flex_grow, other.flex_grow);
    refine_field(flex_shrink, other.flex_shrink);
}

}  // namespace quorbin
