#pragma once

#include "platform/host/raster/canvas.h"
#include "platform/paint/aging_cache.h"

#include <span>
#include <unordered_map>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace quorbin::raster {

/// Paints glyphs from bitmaps that FreeType draws once for each size and subpixel position. They are hinted
/// vertically only, so text is sharp and still lies exactly where it was measured.
class GlyphPainter {
public:
    GlyphPainter();
    GlyphPainter(const GlyphPainter&) = delete;
    GlyphPainter& operator=(const GlyphPainter&) = delete;
    ~GlyphPainter();

    void paint(const Canvas& canvas, const GlyphsItem& item, std::span<const PlacedGlyph> glyphs);
    /// Draws the bitmaps that painting `glyphs` takes, and paints nothing.
    void keep(const GlyphsItem& item, std::span<const PlacedGlyph> glyphs);

private:
    struct Bitmap {
        SharedImage image;  ///< Null if there is nothing to draw.
        int left = 0;
        int top = 0;
    };

    /// That of `glyph` of the font hashed as `font`, drawn if it is not kept, under the key it returns.
    std::pair<std::uint64_t, const Bitmap*> bitmap(std::uint64_t font, const GlyphsItem& item,
                                                   const PlacedGlyph& glyph);
    Bitmap render(const FontFace& face, float font_size, std::uint32_t glyph, int subpixel);
    /// `coverage` in `color` over pixels that are all `backdrop`, which is opaque.
    const Image& on_backdrop(std::uint64_t glyph_key, const Image& coverage, Pixel color, Pixel backdrop);
    FT_FaceRec_* open(const FontFace& face);

    FT_LibraryRec_* library_ = nullptr;
    std::unordered_map<const FontFace*, FT_FaceRec_*> faces_;
    AgingCache<Bitmap> bitmaps_{2 << 20};
    /// Text mostly lies on one colour, and copying what it made there before is cheaper than blending.
    AgingCache<Image> on_backdrops_{4 << 20};
};

}  // namespace quorbin::raster
