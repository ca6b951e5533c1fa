#pragma once

#include "platform/element/parent.h"
#include "platform/window/window_options.h"

namespace quorbin::tamsi {

/// The frame of a window that draws its own: a border, a shadow, and edges to resize it by. Where the desktop
/// draws the frame it is only a box that fills the window.
class WindowBorder : public WithChildren, public Fluent {
public:
    /// The room for the shadow on each side that is not tiled.
    QUORBIN_BUILDER(shadow_size, (float pixels), self.shadow_size_ = pixels)
    /// How far to either side of an edge a press resizes.
    QUORBIN_BUILDER(hit_thickness, (float pixels), self.hit_thickness_ = pixels)

    Element render(Context& context);

private:
    float shadow_size_ = 0;
    float hit_thickness_ = 4;
};

/// The edge or corner of `content` that `pointer` is within `thickness` of. Tiled sides do not count.
std::optional<ResizeEdge> resize_edge(Point pointer, Bounds content, Tiling tiling, float thickness);

// These are zero where the desktop draws the frame, and at tiled sides.
Style window_corners(const Context& context);
Edges window_border_widths(const Context& context);

}  // namespace quorbin::tamsi
