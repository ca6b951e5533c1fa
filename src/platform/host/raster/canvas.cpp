/*
 * Paints images, glyph coverage and plain colours into a pixel buffer, and converts between
 * `Image` and `QImage`. The `Canvas` methods cut their work to the clip and pass it on row by row
 * to the helpers above them, which choose between copying pixels and blending them. Rounded shapes
 * are split by `solid_span` into a middle that is drawn whole and corners that are weighted pixel
 * by pixel with `coverage`. The shortcuts must give the same pixels as blending would, since both
 * may meet within one picture.
 */
#include "platform/host/raster/canvas.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace quorbin::raster {

namespace {

/// The channels of two pixels, each with room for a product.
using Channels [[gnu::vector_size(16)]] = std::uint16_t;
using TwoPixels [[gnu::vector_size(8)]] = std::uint8_t;

/// Exactly what `scaled` does to one pixel.
Channels scaled_channels(Channels channels, Channels amounts) {
    // Divides by 255 with rounding, without a division. The largest sum, 255 * 255 + 128 + 254 =
    // 65407, still fits 16 bits. For 128 * 128 the product with 0x80 is 16512, then 16512 + 64 =
    // 16576, and the shift gives 64, as 64.25 rounds to.
    const Channels product = channels * amounts + 0x80;
    return (product + (product >> 8)) >> 8;
}

/// Lays `color` over `target` by the given `amounts`. All text passes through here, so two pixels go at once,
/// and pairs that the glyph leaves bare, or an opaque colour covers whole, take no arithmetic: it would give
/// back the pixels, or the colour, exactly.
void draw_coverage(Pixel* target, const std::uint8_t* amounts, int count, Pixel color) {
    static_assert(std::endian::native == std::endian::little, "the alpha is a pixel's fourth byte");
    constexpr std::uint16_t bare = 0;
    constexpr std::uint16_t covered = 0xFFFF;
    const bool is_opaque = alpha_of(color) == 255;
    const Channels colors =
        __builtin_convertvector(std::bit_cast<TwoPixels>(std::array{color, color}), Channels);
    for (; count >= 2; count -= 2, target += 2, amounts += 2) {
        std::uint16_t both;
        // Reads both amounts as one number, so a single comparison tests the pair; `memcpy`
        // because the address may be odd.
        std::memcpy(&both, amounts, sizeof both);
        if (both == bare)
            continue;
        if (both == covered && is_opaque) {
            target[0] = target[1] = color;
            continue;
        }
        const Channels pair{amounts[0], amounts[1]};
        // Spreads the first amount over the four channels of the first pixel, and the second over
        // those of the second.
        const Channels top =
            scaled_channels(colors, __builtin_shufflevector(pair, pair, 0, 0, 0, 0, 1, 1, 1, 1));
        const Channels alphas = __builtin_shufflevector(top, top, 3, 3, 3, 3, 7, 7, 7, 7);
        TwoPixels pixels;
        std::memcpy(&pixels, target, sizeof pixels);
        // The sum stays within a byte as long as no channel of `color` exceeds its alpha: the
        // first term is then at most the alpha, and the second at most 255 less the alpha.
        pixels = __builtin_convertvector(
            top + scaled_channels(__builtin_convertvector(pixels, Channels), 255 - alphas), TwoPixels);
        std::memcpy(target, &pixels, sizeof pixels);
    }
    if (count == 1 && *amounts != bare)
        *target = over(scaled(color, *amounts), *target);
}

using FourPixels [[gnu::vector_size(16)]] = std::uint32_t;

/// Lays `color` over `target` by the given `amounts`, as `draw_coverage` does, taking the result for pixels
/// that are `backdrop` from `on_backdrop`. Glyphs are narrow: a row that lies on the backdrop alone is
/// checked and copied four pixels at a time, the last four overlapping the others.
void draw_coverage_on(Pixel* target, const std::uint8_t* amounts, const Pixel* on_backdrop, int count,
                      Pixel color, Pixel backdrop) {
    constexpr int four = 4;
    if (count >= four) {
        const FourPixels backdrops{backdrop, backdrop, backdrop, backdrop};
        // Gathers every bit in which a pixel differs from the backdrop, so one test after the loop
        // answers for the whole row.
        FourPixels differs{};
        const auto check = [&](int at) {
            FourPixels pixels;
            std::memcpy(&pixels, target + at, sizeof pixels);
            differs |= pixels ^ backdrops;
        };
        for (int at = 0; at < count - four; at += four)
            check(at);
        // For a count of 7 the blocks start at 0 and 3, for 8 at 0 and 4. No pixel beyond the row
        // is touched, which is why rows shorter than four take the loop below.
        check(count - four);
        if ((differs[0] | differs[1] | differs[2] | differs[3]) == 0) {
            // Copying starts only after the whole row has been checked, since the last block may
            // overlap pixels already replaced.
            for (int at = 0; at < count - four; at += four)
                std::memcpy(target + at, on_backdrop + at, sizeof(FourPixels));
            std::memcpy(target + count - four, on_backdrop + count - four, sizeof(FourPixels));
            return;
        }
    }
    for (int at = 0; at < count; ++at) {
        // An amount of zero needs no test here: `on_backdrop` holds the backdrop itself at such a
        // pixel.
        if (target[at] == backdrop)
            target[at] = on_backdrop[at];
        else if (amounts[at] != 0)
            target[at] = over(scaled(color, amounts[at]), target[at]);
    }
}

/// Draws `count` pixels of row `y` of `image`, from column `x` on.
void draw_pixels(Pixel* target, const Image& image, int x, int y, int count, Pixel color) {
    const std::uint8_t* row = image.bytes().data() + std::ptrdiff_t{y} * image.bytes_per_row();
    if (image.format() == Image::Format::Alpha) {
        draw_coverage(target, row + x, count, color);
        return;
    }
    const auto* source = reinterpret_cast<const Pixel*>(row) + x;
    // Only an opaque image at full alpha may be copied; with a lower alpha, as at a rounded
    // corner, what lies beneath shows through.
    if (image.format() == Image::Format::OpaqueColor && alpha_of(color) == 255) {
        std::copy_n(source, count, target);
        return;
    }
    for (int at = 0; at < count; ++at)
        target[at] = over(scaled(source[at], alpha_of(color)), target[at]);
}

QImage::Format qt_format(Image::Format format) {
    // Indexed by the value of `Image::Format`, so the order must follow that of its enumerators.
    constexpr QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                          QImage::Format_Alpha8};
    return formats[static_cast<int>(format)];
}

}  // namespace

void Canvas::blend_span(int y, int left, int right, Pixel color) const {
    Pixel* pixels = row(y);
    if (alpha_of(color) == 255) {
        std::fill_n(pixels + left, right - left, color);
    } else if (color != 0) {
        for (int x = left; x < right; ++x)
            pixels[x] = over(color, pixels[x]);
    }
}

void Canvas::draw(const Image& image, int left, int top, Pixel color, const RoundedRect* shape) const {
    const PixelRect area = PixelRect{0, 0, image.width(), image.height()}.moved(left, top).intersect(clip);
    if (area.is_empty())
        return;
    if (image.format() == Image::Format::Alpha && !shape) {
        // Starts at the first visible amount: an image placed at -3 in a clip from 0 skips three
        // columns. The width serves as the row stride, so the rows of an alpha image must be
        // packed, as `to_image` makes them.
        const std::uint8_t* amounts =
            image.bytes().data() + std::ptrdiff_t{area.top - top} * image.width() + (area.left - left);
        for (int y = 0; y < area.height(); ++y)
            draw_coverage(row(area.top + y) + area.left, amounts + std::ptrdiff_t{y} * image.width(),
                          area.width(), color);
        return;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        const Span solid = shape ? solid_span(*shape, y, area) : Span{area.left, area.right};
        draw_pixels(row(y) + solid.left, image, solid.left - left, y - top, solid.right - solid.left, color);
        // Without a shape both spans are empty, so `shape` is not dereferenced. In a row outside
        // the shape the solid part is empty and the second span takes the whole row, with a
        // coverage of 0.
        for (const Span corner : {Span{area.left, solid.left}, Span{solid.right, area.right}}) {
            for (int x = corner.left; x < corner.right; ++x)
                draw_pixels(row(y) + x, image, x - left, y - top, 1, scaled(color, coverage(*shape, x, y)));
        }
    }
}

void Canvas::draw_on_backdrop(const Image& coverage, const Image& on_backdrop, Pixel backdrop, int left,
                              int top, Pixel color) const {
    const PixelRect area =
        PixelRect{0, 0, coverage.width(), coverage.height()}.moved(left, top).intersect(clip);
    const int x = area.left - left;
    for (int y = area.top; y < area.bottom; ++y) {
        // One offset serves both images, as they have the same size and packed rows; it counts
        // bytes in the one and pixels in the other.
        const std::ptrdiff_t at = std::ptrdiff_t{y - top} * coverage.width() + x;
        draw_coverage_on(row(y) + area.left, coverage.bytes().data() + at,
                         reinterpret_cast<const Pixel*>(on_backdrop.bytes().data()) + at, area.width(), color,
                         backdrop);
    }
}

void Canvas::draw_stretched(const Image& patch, PixelRect rect) const {
    const int middle = patch.width() / 2;
    // Columns right of the middle keep their distance from the right edge. A patch 9 wide over a
    // rect from 0 to 20 has its middle at 4 and a shift of 11: columns 0 to 3 are copied, 4 to 15
    // repeat column 4, and 16 to 19 take columns 5 to 8.
    const int right_shift = rect.right - patch.width();
    const Span stretched{std::clamp(rect.left + middle, clip.left, clip.right),
                         std::clamp(right_shift + middle + 1, clip.left, clip.right)};
    for (int y = clip.top; y < clip.bottom; ++y) {
        const Pixel* source = reinterpret_cast<const Pixel*>(patch.bytes().data()) +
                              position_in_patch(y - rect.top, rect.height(), patch.height()) * patch.width();
        Pixel* target = row(y);
        const auto blend = [target](int x, Pixel color) {
            target[x] = alpha_of(color) == 255 ? color : over(color, target[x]);
        };
        for (int x = clip.left; x < stretched.left; ++x)
            blend(x, source[x - rect.left]);
        blend_span(y, stretched.left, stretched.right, source[middle]);
        for (int x = stretched.right; x < clip.right; ++x)
            blend(x, source[x - right_shift]);
    }
}

unsigned coverage(const RoundedRect& shape, int x, int y) {
    const auto& [rect, radii] = shape;
    // Distances to the nearer side and end, 0 for the outermost pixels and negative outside, so
    // one formula serves all four corners.
    const int from_side = std::min(x - rect.left, rect.right - 1 - x);
    const int from_end = std::min(y - rect.top, rect.bottom - 1 - y);
    if (from_side < 0 || from_end < 0)
        return 0;
    const bool is_left = from_side == x - rect.left;
    const float radius = from_end == y - rect.top ? (is_left ? radii.top_left : radii.top_right)
                                                  : (is_left ? radii.bottom_left : radii.bottom_right);
    const float dx = radius - (static_cast<float>(from_side) + 0.5F);
    const float dy = radius - (static_cast<float>(from_end) + 0.5F);
    if (dx <= 0 || dy <= 0)
        return 255;
    // The edge is softened over one pixel around the arc. With a radius of 4, the pixel one in
    // from both edges has `dx` and `dy` of 2.5, a distance of 3.54 and so a coverage of 0.96, or
    // 246.
    return static_cast<unsigned>(std::lround(Hsla::unit(radius - std::sqrt(dx * dx + dy * dy) + 0.5F) * 255));
}

Span solid_span(const RoundedRect& shape, int y, PixelRect clip) {
    const auto& [rect, radii] = shape;
    if (y < rect.top || y >= rect.bottom)
        return {clip.left, clip.left};
    // The wider of the corners that reach this row. With a top radius of 8 and the rect starting
    // at row 10, rows 10 to 17 give up 8 columns and row 18 none.
    const auto corner_width = [&](float top_radius, float bottom_radius) {
        const int top = static_cast<int>(std::lround(top_radius));
        const int bottom = static_cast<int>(std::lround(bottom_radius));
        return std::max(y - rect.top < top ? top : 0, rect.bottom - 1 - y < bottom ? bottom : 0);
    };
    const int left =
        std::clamp(rect.left + corner_width(radii.top_left, radii.bottom_left), clip.left, clip.right);
    // Clamped from `left` on, so that corners which meet leave an empty span rather than a
    // reversed one.
    return {left,
            std::clamp(rect.right - corner_width(radii.top_right, radii.bottom_right), left, clip.right)};
}

QImage view_as_qimage(const Image& image) {
    return {image.bytes().data(), image.width(), image.height(), image.bytes_per_row(),
            qt_format(image.format())};
}

SharedImage to_image(QImage image) {
    using enum Image::Format;
    const Image::Format format = image.format() == QImage::Format_Alpha8 ? Alpha
                                 : image.hasAlphaChannel()               ? Color
                                                                         : OpaqueColor;
    image.convertTo(qt_format(format));
    const std::size_t row_size =
        static_cast<std::size_t>(image.width()) * (format == Alpha ? 1 : sizeof(Pixel));
    std::vector<std::uint8_t> bytes(row_size * image.height());
    // Copied by rows because those of a `QImage` may be padded: an alpha row of 5 pixels usually
    // takes 8 bytes there, and 5 here.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bytes.data() + y * row_size, image.constScanLine(y), row_size);
    return std::make_shared<Image>(format, image.width(), image.height(), std::move(bytes));
}

}  // namespace quorbin::raster
