#pragma once

// The shapes of ranges of text.

#include "platform/paint/vector_path.h"
#include "tamsi/base/input/layout/last_layout.h"

namespace quorbin::tamsi::base::input {

/// One rectangle for each laid-out row that `range` touches, from the top down. A line break in the range is
/// one space wide. Relative to the layout.
std::vector<Bounds> layout_range_corners(const LastLayout& layout, Range range);

/// The polygon around rectangles that lie one below the other. `rows` must not be empty.
std::vector<Point> frame_outline_points(std::span<const Bounds> rows);

/// Moves a line `width` wide that runs through `points` onto device pixels: through their centres when it
/// covers an odd number of them, between them otherwise. Returns the width that it then has.
float snap_frame_outline(std::span<Point> points, float width, float scale_factor);
/// Keeps both sides of a line `width` wide inside `mask`, sideways.
void clamp_frame_to_content_mask(std::span<Point> points, Bounds mask, float width);

/// A filled or framed range of text in the window.
class RangeOutline {
public:
    /// Both give nothing for a range that is not laid out. `origin` is that of `layout` in the window.
    static std::optional<RangeOutline> filled(const LastLayout& layout, Range range, Point origin);
    /// A line on whole device pixels, whose sides stay inside `mask`.
    static std::optional<RangeOutline> framed(const LastLayout& layout, Range range, Point origin,
                                              Bounds mask, float scale_factor);

    void paint(Scene& scene, Hsla color) const;

private:
    /// Most ranges lie in one row, and a box is painted far faster than a path.
    Bounds box_;
    std::vector<VectorPath> paths_;
};

}  // namespace quorbin::tamsi::base::input
