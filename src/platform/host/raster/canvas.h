#pragma once

#include "platform/host/raster/rasterizer.h"
#include "platform/paint/display_list.h"

#include <cstdint>

class QImage;

namespace quorbin::raster {

/// A pixel buffer, and the part of it that may be painted.
struct Canvas {
    PixelBuffer buffer;
    PixelRect clip;

    Pixel* row(int y) const { return reinterpret_cast<Pixel*>(buffer.bits + y * buffer.bytes_per_row); }

    /// Lays `color` over the pixels of row `y` from `left` to `right`, all of which must be in the clip.
    void blend_span(int y, int left, int right, Pixel color) const;

    /// Draws `image` pixel for pixel with its top left corner at (`left`, `top`). An alpha image is drawn in
    /// `color`, any other with the alpha of `color`. With a `shape`, the image is cut to its corners.
    void draw(const Image& image, int left, int top, Pixel color, const RoundedRect* shape = nullptr) const;
    /// Draws `coverage` in `color` as `draw` does. `on_backdrop`, of the same size, is the same already laid
    /// over `backdrop`: pixels that are `backdrop` are copied from it, which gives what blending would.
    void draw_on_backdrop(const Image& coverage, const Image& on_backdrop, Pixel backdrop, int left, int top,
                          Pixel color) const;

    /// Draws a coloured `patch` over `rect`, which is no smaller and holds the clip, by repeating its middle
    /// row and column.
    void draw_stretched(const Image& patch, PixelRect rect) const;
};

/// How much of the pixel (`x`, `y`) `shape` covers, from 0 to 255.
unsigned coverage(const RoundedRect& shape, int x, int y);

/// Some pixels of one row.
struct Span {
    int left = 0;
    int right = 0;
};

/// The pixels of row `y` that are within `shape` and clear of its corners, cut to `clip`.
Span solid_span(const RoundedRect& shape, int y, PixelRect clip);

/// Where `position` of `length` lies in a patch of `patch_length` whose middle pixel stretches to make it as
/// long.
constexpr int position_in_patch(int position, int length, int patch_length) {
    const int middle = patch_length / 2;
    return position < middle ? position : std::max(middle, position - (length - patch_length));
}

/// Shares the pixels of `image`, which must outlive it.
QImage view_as_qimage(const Image& image);
/// A copy; in format `Alpha` if `image` has nothing but an alpha channel.
SharedImage to_image(QImage image);

}  // namespace quorbin::raster
