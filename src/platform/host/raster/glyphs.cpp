/*
 * Turns glyphs into bitmaps with FreeType and paints them, keeping what it makes in two caches.
 * `bitmap` looks a glyph up by face, size, id and subpixel step, and calls `render` when it is
 * missing; `keep` does only this, ahead of painting. `paint` skips glyphs far from the clip,
 * guesses the colour behind each of the others, and where it finds one uses a second cached image,
 * already blended with that colour. The font files are opened on first use by `open` and stay open
 * as long as the painter.
 */
#include "platform/host/raster/glyphs.h"

#include <QImage>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/paint/quick_hash.h"
#include "platform/text/font_face.h"
#include "support/verify.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace quorbin::raster {

namespace {

/// FreeType's outlines are in 64ths of a pixel, and its matrices in 65536ths.
constexpr int outline_unit = 64;
constexpr FT_Fixed matrix_unit = 0x10000;
constexpr float largest_font_size = 2048;

/// Sets the size that glyphs are drawn at, and returns by how much they must then be scaled: emoji fonts hold
/// bitmaps of a few sizes only.
float select_size(FT_Face face, float font_size) {
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes == 0) {
        // A width of 0 means the same as the height, and a resolution of 0 means 72 dpi, at which
        // a point is a pixel.
        FT_Set_Char_Size(face, 0, to_pixel(font_size * outline_unit), 0, 0);
        return 1;
    }
    const std::span strikes(face->available_sizes, face->num_fixed_sizes);
    const auto largest = std::ranges::max_element(strikes, {}, &FT_Bitmap_Size::y_ppem);
    FT_Select_Size(face, static_cast<int>(largest - strikes.begin()));
    // `y_ppem` is in 64ths too. A strike of 128 pixels has 8192, so a font size of 32 gives 32 *
    // 64 / 8192 = 0.25.
    return font_size * outline_unit / static_cast<float>(largest->y_ppem);
}

void adjust_outline(FT_Outline& outline, const FontFace::Source& source, float font_size, int subpixel) {
    FT_Pos shift = subpixel * outline_unit / glyph_subpixel_steps;
    if (source.embolden) {
        const FT_Pos amount = to_pixel(font_size * FontFace::embolden_amount * outline_unit);
        FT_Outline_EmboldenXY(&outline, amount, 0);
        // Takes back half of the added width, so that strokes thicken to both sides and the glyph
        // stays centred on its place.
        shift -= amount / 2;
    }
    if (source.slant) {
        // Moves each point sideways in proportion to its height, which leaves the baseline where
        // it was.
        const FT_Matrix shear{matrix_unit, to_pixel(FontFace::slant_amount * matrix_unit), 0, matrix_unit};
        FT_Outline_Transform(&outline, &shear);
    }
    FT_Outline_Translate(&outline, shift, 0);
}

/// Null for an empty bitmap, and for one of single bits.
SharedImage copy_bitmap(const FT_Bitmap& bitmap, float scale) {
    static_assert(std::endian::native == std::endian::little, "FreeType's BGRA bytes are read as words");
    const bool is_color = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!bitmap.buffer || bitmap.pitch <= 0 || (!is_color && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY))
        return nullptr;
    const QImage::Format format = is_color ? QImage::Format_ARGB32_Premultiplied : QImage::Format_Alpha8;
    // Only wraps the buffer, which belongs to FreeType and is reused for the next glyph;
    // `to_image` makes the copy that lasts.
    const QImage image(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                       bitmap.pitch, format);
    if (scale == 1)
        return to_image(image);
    return to_image(image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(format));
}

/// The opaque colour that `area` most likely lies on: that of two of its corners, since the ink of a
/// neighbouring glyph reaches into one side at most.
std::optional<Pixel> backdrop_of(const Canvas& canvas, PixelRect area) {
    const Pixel* top = canvas.row(area.top);
    const Pixel* bottom = canvas.row(area.bottom - 1);
    const std::array corners{top[area.left], top[area.right - 1], bottom[area.right - 1], bottom[area.left]};
    // Two candidates are enough: one side, left or right, is expected to be free of foreign ink,
    // and each side has one of the top corners. A wrong guess costs time but no pixels, as
    // `draw_coverage_on` compares each row with the backdrop.
    for (std::size_t corner = 0; corner < 2; ++corner) {
        const Pixel pixel = corners[corner];
        if (alpha_of(pixel) == 255 && std::ranges::count(corners, pixel) >= 2)
            return pixel;
    }
    return std::nullopt;
}

}  // namespace

GlyphPainter::GlyphPainter() {
    VERIFY(FT_Init_FreeType(&library_) == 0);
}

GlyphPainter::~GlyphPainter() {
    FT_Done_FreeType(library_);  // And with it the faces.
}

std::pair<std::uint64_t, const GlyphPainter::Bitmap*>
GlyphPainter::bitmap(std::uint64_t font, const GlyphsItem& item, const PlacedGlyph& glyph) {
    const int subpixel = glyph.subpixel_x & (glyph_subpixel_steps - 1);
    // The step is smaller than `glyph_subpixel_steps`, so id and step together give a distinct
    // number for each pair.
    const std::uint64_t key = quick_hash(font, glyph.id * glyph_subpixel_steps + subpixel);
    const auto* kept = bitmaps_.find(key);
    if (!kept) {
        const Bitmap made = render(*item.face, item.font_size, glyph.id, subpixel);
        // A glyph without an image is kept as well, at the cost of the overhead alone, so that a
        // space or a failure is not rendered again each time.
        kept = &bitmaps_.insert(key, std::make_shared<Bitmap>(made),
                                cache_entry_overhead + (made.image ? made.image->bytes().size() : 0));
    }
    return {key, kept->get()};
}

void GlyphPainter::keep(const GlyphsItem& item, std::span<const PlacedGlyph> glyphs) {
    const std::uint64_t font = quick_hash(item.face, item.font_size);
    for (const PlacedGlyph& glyph : glyphs)
        (void)bitmap(font, item, glyph);
}

void GlyphPainter::paint(const Canvas& canvas, const GlyphsItem& item, std::span<const PlacedGlyph> glyphs) {
    const std::uint64_t font = quick_hash(item.face, item.font_size);
    // A run may be a whole line, and the part being painted a strip across it beside a popup. Where a glyph's
    // bitmap lies the face says from its ink, without a look into the caches: a bitmap strays from the ink by
    // a pixel or two, and an em leaves room enough for any.
    const Bounds near = canvas.clip.to_bounds().dilate(item.font_size);
    for (const PlacedGlyph& glyph : glyphs) {
        const Point pen{static_cast<float>(glyph.subpixel_x) / glyph_subpixel_steps,
                        static_cast<float>(glyph.y)};
        // The ink bounds are in ems, hence the factor; `pen` keeps the fraction of a pixel.
        if (!(item.face->ink_bounds(glyph.id) * item.font_size + pen).intersects(near))
            continue;
        const int subpixel = glyph.subpixel_x & (glyph_subpixel_steps - 1);
        const auto [key, kept] = bitmap(font, item, glyph);
        const auto& [image, left, top] = *kept;
        if (!image)
            continue;
        // Subtracting the step first makes the division exact and rounds down on the negative side
        // too: with four steps, -1 is step 3 of pixel -1.
        const int x = (glyph.subpixel_x - subpixel) / glyph_subpixel_steps + left;
        const int y = glyph.y + top;
        const PixelRect area =
            PixelRect{0, 0, image->width(), image->height()}.moved(x, y).intersect(canvas.clip);
        // Must come before `backdrop_of`, which reads the corner pixels of the area.
        if (area.is_empty())
            continue;
        const auto backdrop = backdrop_of(canvas, area);
        if (image->format() == Image::Format::Alpha && backdrop)
            canvas.draw_on_backdrop(*image, on_backdrop(key, *image, item.color, *backdrop), *backdrop, x, y,
                                    item.color);
        else
            canvas.draw(*image, x, y, item.color);
    }
}

const Image& GlyphPainter::on_backdrop(std::uint64_t glyph_key, const Image& coverage, Pixel color,
                                       Pixel backdrop) {
    const std::uint64_t key = quick_hash(glyph_key, color, backdrop);
    if (const auto* kept = on_backdrops_.find(key))
        return **kept;
    const int width = coverage.width();
    const int height = coverage.height();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * sizeof(Pixel));
    const PixelBuffer pixels{bytes.data(), width, height,
                             std::ptrdiff_t{width} * std::ptrdiff_t{sizeof(Pixel)}};
    const Canvas laid{pixels, {0, 0, width, height}};
    for (int y = 0; y < height; ++y)
        std::fill_n(laid.row(y), width, backdrop);
    // Drawn by the same code as direct painting, so a pixel copied from here equals one blended in
    // place.
    laid.draw(coverage, 0, 0, color);
    // Worked out before `bytes` is moved away, after which its size would no longer count the
    // pixels.
    const std::size_t cost = cache_entry_overhead + bytes.size();
    return *on_backdrops_.insert(
        key, std::make_shared<const Image>(Image::Format::OpaqueColor, width, height, std::move(bytes)),
        cost);
}

GlyphPainter::Bitmap GlyphPainter::render(const FontFace& face, float font_size, std::uint32_t glyph,
                                          int subpixel) {
    FT_Face outlines = open(face);
    // An empty result has no image, and `paint` passes over it.
    if (!outlines || font_size > largest_font_size)
        return {};
    const float scale = select_size(outlines, font_size);
    // In fonts without colour, embedded bitmaps are refused so that the outline is loaded and can
    // be adjusted below.
    if (FT_Load_Glyph(outlines, glyph,
                      FT_LOAD_TARGET_LIGHT | (FT_HAS_COLOR(outlines) ? FT_LOAD_COLOR : FT_LOAD_NO_BITMAP)) !=
        0)
        return {};
    FT_GlyphSlot slot = outlines->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
        adjust_outline(slot->outline, face.source(), font_size, subpixel);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0)
        return {};
    // FreeType counts `bitmap_top` upwards from the baseline, while rows here grow downwards: a
    // top of 12 at scale 1 becomes -12, so a glyph at row 100 starts at row 88.
    return {copy_bitmap(slot->bitmap, scale), to_pixel(static_cast<float>(slot->bitmap_left) * scale),
            -to_pixel(static_cast<float>(slot->bitmap_top) * scale)};
}

FT_Face GlyphPainter::open(const FontFace& face) {
    const auto [entry, is_new] = faces_.try_emplace(&face);
    // FreeType reads the font from these bytes without copying them, so they must stay in place
    // while the face is open. If opening fails the entry stays null and is not tried again.
    if (is_new)
        FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(face.bytes().data()),
                           std::ssize(face.bytes()), face.source().index, &entry->second);
    return entry->second;
}

}  // namespace quorbin::raster
