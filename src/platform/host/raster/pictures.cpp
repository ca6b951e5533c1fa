#include "platform/host/raster/pictures.h"

#include "platform/paint/quick_hash.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <numbers>

namespace quorbin::raster {

namespace {

/// Of anything larger, such as a page while it is being zoomed, only the part that is needed is drawn.
constexpr std::int64_t largest_kept_area = 1 << 20;

QImage blank_image(PixelRect rect) {
    QImage image(rect.width(), rect.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

SharedImage in_format_of(const Image& original, QImage image) {
    if (original.format() == Image::Format::Alpha)
        image.convertTo(QImage::Format_Alpha8);
    return to_image(std::move(image));
}

/// The `part` of the window, as `item` covers it: the whole of a picture to keep smoothed, else filtered
/// as it is drawn.
SharedImage scale_image(const ImageItem& item, PixelRect part) {
    const PixelRect rect = item.shape.rect;
    const QImage source = view_as_qimage(*item.image);
    if (part == rect && item.scaling == Scaling::Kept)
        return in_format_of(*item.image, source.scaled(rect.width(), rect.height(), Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation));
    QImage image = blank_image(part);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(rect.left - part.left, rect.top - part.top, rect.width(), rect.height()), source);
    painter.end();
    return in_format_of(*item.image, std::move(image));
}

SharedImage render_icon(const SvgItem& item, PixelRect part) {
    const std::string_view markup = item.svg.markup();
    QSvgRenderer renderer(QByteArray::fromRawData(markup.data(), std::ssize(markup)));
    QImage image = blank_image(part);
    if (renderer.isValid() && !renderer.viewBoxF().isEmpty()) {
        const QSizeF size = renderer.viewBoxF().size().scaled(
            std::abs(item.size.width), std::abs(item.size.height), Qt::KeepAspectRatio);
        const Point center = item.rect.moved(-part.left, -part.top).to_bounds().center();
        QPainter painter(&image);
        painter.translate(center.x, center.y);
        painter.rotate(item.rotation * 180 / std::numbers::pi);
        painter.scale(std::copysign(1, item.size.width), std::copysign(1, item.size.height));
        renderer.render(&painter, QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    }
    return to_image(image.convertToFormat(QImage::Format_Alpha8));
}

/// Draws the picture that `render` makes for a part of `shape`, from `cache` if it is small enough and meant
/// to be kept.
template <typename Render>
void draw_rendered(const Canvas& canvas, AgingCache<Image>& cache, std::uint64_t content,
                   const RoundedRect& shape, Pixel color, Render render, Scaling scaling = Scaling::Kept) {
    if (scaling == Scaling::Passing || shape.rect.area() > largest_kept_area)
        return canvas.draw(*render(canvas.clip), canvas.clip.left, canvas.clip.top, color, &shape);
    const std::uint64_t key = quick_hash(content, shape.rect.width(), shape.rect.height());
    const SharedImage* kept = cache.find(key);
    if (!kept) {
        const SharedImage image = render(shape.rect);
        kept = &cache.insert(key, image, image->bytes().size() + cache_entry_overhead);
    }
    canvas.draw(**kept, shape.rect.left, shape.rect.top, color, &shape);
}

/// Draws a passing picture of square corners, at full opacity, scaled straight onto the canvas: a picture
/// made of its part first would be filled, copied and drawn again, which cost more than the scaling.
bool draw_scaled_in_place(const Canvas& canvas, const ImageItem& item) {
    if (item.scaling != Scaling::Passing || !item.shape.radii.is_zero() || alpha_of(item.color) != 255 ||
        item.image->format() == Image::Format::Alpha)
        return false;
    const PixelRect part = canvas.clip;
    QImage target(reinterpret_cast<uchar*>(canvas.row(part.top) + part.left), part.width(), part.height(),
                  static_cast<qsizetype>(canvas.buffer.bytes_per_row), QImage::Format_ARGB32_Premultiplied);
    const PixelRect rect = item.shape.rect;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(rect.left - part.left, rect.top - part.top, rect.width(), rect.height()),
                      view_as_qimage(*item.image));
    return true;
}

}  // namespace

void PicturePainter::paint(const Canvas& canvas, const ImageItem& item) {
    const PixelRect rect = item.shape.rect;
    if (rect.width() == item.image->width() && rect.height() == item.image->height())
        return canvas.draw(*item.image, rect.left, rect.top, item.color, &item.shape);
    if (draw_scaled_in_place(canvas, item))
        return;
    draw_rendered(
        canvas, scaled_images_, item.image->id(), item.shape, item.color,
        [&](PixelRect part) { return scale_image(item, part); }, item.scaling);
}

void PicturePainter::paint(const Canvas& canvas, const SvgItem& item) {
    draw_rendered(canvas, icons_, quick_hash(item.svg.id(), item.size, item.rotation), {item.rect},
                  item.color, [&](PixelRect part) { return render_icon(item, part); });
}

}  // namespace quorbin::raster
