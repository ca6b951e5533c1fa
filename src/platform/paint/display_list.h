#pragma once

// What a `Scene` records. Every length here is in device pixels, and every colour has the opacity in it.

#include "platform/paint/image.h"
#include "platform/paint/pixel.h"
#include "platform/paint/pixel_rect.h"
#include "platform/paint/shapes.h"
#include "platform/paint/vector_path.h"

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace quorbin {

class FontFace;

/// One colour, or a gradient if the two differ.
struct Fill {
    Pixel from = 0;
    Pixel to = 0;
    float from_position = 0;
    float to_position = 1;
    float angle = 0;

    bool is_gradient() const { return from != to; }
    bool is_opaque() const { return alpha_of(from & to) == 255; }
};

struct RoundedRect {
    PixelRect rect;
    Corners radii;  ///< At most half the shorter side.
};

struct QuadItem {
    RoundedRect shape;
    PixelRect inside_border;
    Fill fill;
    Pixel border_color = 0;
    BorderStyle border_style = BorderStyle::Solid;
};

struct ShadowItem {
    RoundedRect box;    ///< The shadow falls only outside it or, if inset, only inside it.
    RoundedRect shape;  ///< What is blurred: the shadow itself or, if inset, the hole in it.
    float blur_radius = 0;
    Pixel color = 0;
    bool inset = false;

    /// How far the blur spreads from the shape's edge: three standard deviations.
    int reach() const { return to_pixel(std::ceil(blur_radius * 1.5F)); }
};

struct PathItem {
    VectorPath path;  ///< Still in logical pixels.
    Fill fill;
};

struct ImageItem {
    SharedImage image;
    RoundedRect shape;
    Pixel color = 0;  ///< Of an image with its own colours, only the alpha counts.
    Scaling scaling = Scaling::Kept;
};

struct SvgItem {
    Svg svg;
    Size size;
    float rotation = 0;
    PixelRect rect;  ///< Has the icon in its centre, however that is turned.
    Pixel color = 0;
};

/// Glyphs stand on whole rows of pixels, and at this many places across a pixel.
inline constexpr int glyph_subpixel_steps = 4;

/// Trivial, so that a frame copies the glyphs of another as plain memory.
struct PlacedGlyph {
    std::uint32_t id;
    int subpixel_x;
    int y;
};
static_assert(std::is_trivial_v<PlacedGlyph>);

struct GlyphsItem {
    const FontFace* face = nullptr;
    float font_size = 0;
    Pixel color = 0;
    std::uint32_t first = 0;  ///< In `DisplayList::glyphs`.
    std::uint32_t count = 0;
};

struct WaveItem {
    Point start;
    float thickness = 0;
    float amplitude = 0;
    float wavelength = 0;
    Pixel color = 0;
};

struct DisplayItem {
    using Content = std::variant<QuadItem, ShadowItem, PathItem, ImageItem, SvgItem, GlyphsItem, WaveItem>;

    PixelRect area;          ///< Never empty. The item is cut to it.
    std::uint64_t hash = 0;  ///< Items with the same hash paint the same pixels.
    Content content;
};

struct DisplayList {
    std::vector<DisplayItem> items;
    std::vector<PlacedGlyph> glyphs;
};

}  // namespace quorbin
