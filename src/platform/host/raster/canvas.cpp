#include "platform/host/raster/canvas.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorbin::raster {

namespace {

/// Draws `count` pixels of row `y` of `image`, from column `x` on.
void draw_pixels(Pixel* target, const Image& image, int x, int y, int count, Pixel color) {
    const std::uint8_t* row = image.bytes().data() + std::ptrdiff_t{y} * image.bytes_per_row();
    if (image.format() == Image::Format::Alpha) {
        for (int at = 0; at < count; ++at)
            target[at] = over(scaled(color, row[x + at]), target[at]);
        return;
    }
    const auto* source = reinterpret_cast<const Pixel*>(row) + x;
    if (image.format() == Image::Format::OpaqueColor && alpha_of(color) == 255) {
        std::copy_n(source, count, target);
        return;
    }
    for (int at = 0; at < count; ++at)
        target[at] = over(scaled(source[at], alpha_of(color)), target[at]);
}

QImage::Format qt_format(Image::Format format) {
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
    for (int y = area.top; y < area.bottom; ++y) {
        const Span solid = shape ? solid_span(*shape, y, area) : Span{area.left, area.right};
        draw_pixels(row(y) + solid.left, image, solid.left - left, y - top, solid.right - solid.left, color);
        for (const Span corner : {Span{area.left, solid.left}, Span{solid.right, area.right}}) {
            for (int x = corner.left; x < corner.right; ++x)
                draw_pixels(row(y) + x, image, x - left, y - top, 1, scaled(color, coverage(*shape, x, y)));
        }
    }
}

unsigned coverage(const RoundedRect& shape, int x, int y) {
    const auto& [rect, radii] = shape;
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
    return static_cast<unsigned>(Hsla::unit(radius - std::sqrt(dx * dx + dy * dy) + 0.5F) * 255 + 0.5F);
}

Span solid_span(const RoundedRect& shape, int y, PixelRect clip) {
    const auto& [rect, radii] = shape;
    if (y < rect.top || y >= rect.bottom)
        return {clip.left, clip.left};
    const auto corner_width = [&](float top_radius, float bottom_radius) {
        const int top = static_cast<int>(top_radius + 0.5F);
        const int bottom = static_cast<int>(bottom_radius + 0.5F);
        return std::max(y - rect.top < top ? top : 0, rect.bottom - 1 - y < bottom ? bottom : 0);
    };
    const int left =
        std::clamp(rect.left + corner_width(radii.top_left, radii.bottom_left), clip.left, clip.right);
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
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bytes.data() + y * row_size, image.constScanLine(y), row_size);
    return std::make_shared<Image>(format, image.width(), image.height(), std::move(bytes));
}

}  // namespace quorbin::raster
