#pragma once

#include "pdf/geometry.h"
#include "pdf/page_image.h"

#include <cstddef>
#include <optional>
#include <span>

// Dark pages invert the lightness and keep the hue, between a paper and an ink that are easy on the eye.
namespace quorbin::pdf {

inline constexpr std::uint8_t dark_paper_level = 30;
inline constexpr std::uint8_t dark_ink_level = 224;

/// How much of a picture shows at each of its pixels.
struct ImageMask {
    size_t width = 0;
    size_t height = 0;
    Transform from_raster;
    std::vector<std::uint8_t> alpha;
};

/// A picture on a page, in the pixels of the page's raster.
struct PlacedImage {
    Rect rect;  ///< What the clip leaves of it.
    std::optional<ImageMask> mask;
};

/// Turns a light page dark, except where `pictures` cover it.
void darken(PageImage& image, std::span<const PlacedImage> pictures);

/// The order of a pixel's three colours, before its alpha.
enum class ChannelOrder : std::uint8_t { Rgb, Bgr };

/// Converts pixels of the other shade, pictures and all. The way back to light is off by a few levels. A
/// pixel is three colours, then an alpha that is kept. A dark pixel stands out from the dark paper at least
/// as much as it did from white paper, up to as much as the ink does, so that coloured text stays as easy to
/// read as black text on a grey page (4.5 to 1 and more). A long run of one colour is a ground, such as a
/// coloured box or a table's shading: it takes a dark form that its text can stand out from, and the text
/// that lies on it stands out from that at least 4.5 to 1. The pixels are rows of `width` pixels, or one row.
void recolour(std::span<std::uint8_t> pixels, Shade to, ChannelOrder order = ChannelOrder::Rgb,
              size_t width = 0);

/// The user's choice of shade.
enum class PageColours : std::uint8_t { FollowTheme, Dark, Light };

Shade shade_of(PageColours colours, Shade theme);
/// The choice that shows the other shade, preferring to follow the theme.
PageColours toggled(PageColours colours, Shade theme);

}  // namespace quorbin::pdf
