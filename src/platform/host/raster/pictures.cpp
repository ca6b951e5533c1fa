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

/// The `part` of the window, as `item` covers it.
SharedImage scale_image(const ImageItem& item, PixelRect part) {
    const PixelRect rect = item.shape.rect;
    const QImage source = view_as_qimage(*item.image);
    if (part == rect)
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

/// Draws the picture that `render` makes for a part of `shape`, from `cache` if it is small enough to be
/// kept.
template <typename Render>
void draw_rendered(const Canvas& canvas, AgingCache<Image>& cache, std::uint64_t content,
                   const RoundedRect& shape, Pixel color, Render render) {
    if (shape.rect.area() > largest_kept_area)
        return canvas.draw(*render(canvas.clip), canvas.clip.left, canvas.clip.top, color, &shape);
    const std::uint64_t key = quick_hash(content, shape.rect.width(), shape.rect.height());
    const SharedImage* kept = cache.find(key);
    if (!kept) {
        const SharedImage image = render(shape.rect);
        kept = &cache.insert(key, image, image->bytes().size() + cache_entry_overhead);
    }
    canvas.draw(**kept, shape.rect.left, shape.rect.top, color, &shape);
}

}  // namespace

void PicturePainter::paint(const Canvas& canvas, const ImageItem& item) {
    const PixelRect rect = item.shape.rect;
    if (rect.width() == item.image->width() && rect.height() == item.image->height())
        return canvas.draw(*item.image, rect.left, rect.top, item.color, &item.shape);
    draw_rendered(canvas, scaled_images_, item.image->id(), item.shape, item.color,
                  [&](PixelRect part) { return scale_image(item, part); });
}

void PicturePainter::paint(const Canvas& canvas, const SvgItem& item) {
    draw_rendered(canvas, icons_, quick_hash(item.svg.id(), item.size, item.rotation), {item.rect},
                  item.color, [&](PixelRect part) { return render_icon(item, part); });
}

}  // namespace quorbin::raster
