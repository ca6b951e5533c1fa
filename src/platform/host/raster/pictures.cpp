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

/// The `part` of the window, as `item` covers it, from `picture`, which is its image or one shrunk from it:
/// the whole of a picture to keep smoothed, else filtered as it is drawn.
SharedImage scale_image(const ImageItem& item, const Image& picture, PixelRect part) {
    const PixelRect rect = item.shape.rect;
    const QImage source = view_as_qimage(picture);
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
bool draw_scaled_in_place(const Canvas& canvas, const ImageItem& item, const Image& picture) {
    if (item.scaling != Scaling::Passing || !item.shape.radii.is_zero() || alpha_of(item.color) != 255 ||
        picture.format() == Image::Format::Alpha)
        return false;
    const PixelRect part = canvas.clip;
    QImage target(reinterpret_cast<uchar*>(canvas.row(part.top) + part.left), part.width(), part.height(),
                  static_cast<qsizetype>(canvas.buffer.bytes_per_row), QImage::Format_ARGB32_Premultiplied);
    const PixelRect rect = item.shape.rect;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(rect.left - part.left, rect.top - part.top, rect.width(), rect.height()),
                      view_as_qimage(picture));
    return true;
}

/// How many times `image` can be halved and still be no smaller than `rect`.
int halvings(const Image& image, PixelRect rect) {
    int times = 0;
    while (rect.width() > 0 && rect.height() > 0 && rect.width() << (times + 1) <= image.width() &&
           rect.height() << (times + 1) <= image.height())
        ++times;
    return times;
}

}  // namespace

SharedImage PicturePainter::passing_source(const ImageItem& item) {
    const int times = item.scaling == Scaling::Passing ? halvings(*item.image, item.shape.rect) : 0;
    if (times == 0)
        return item.image;
    const std::uint64_t key = quick_hash(item.image->id(), times);
    if (const SharedImage* kept = shrunk_images_.find(key))
        return *kept;
    const int step = 1 << times;
    const QImage shrunk =
        view_as_qimage(*item.image)
            .scaled((item.image->width() + step - 1) / step, (item.image->height() + step - 1) / step,
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const SharedImage image = in_format_of(*item.image, shrunk);
    return shrunk_images_.insert(key, image, image->bytes().size() + cache_entry_overhead);
}

void PicturePainter::paint(const Canvas& canvas, const ImageItem& item) {
    const PixelRect rect = item.shape.rect;
    if (rect.width() == item.image->width() && rect.height() == item.image->height())
        return canvas.draw(*item.image, rect.left, rect.top, item.color, &item.shape);
    const SharedImage source = passing_source(item);
    if (draw_scaled_in_place(canvas, item, *source))
        return;
    draw_rendered(
        canvas, scaled_images_, item.image->id(), item.shape, item.color,
        [&](PixelRect part) { return scale_image(item, *source, part); }, item.scaling);
}

void PicturePainter::paint(const Canvas& canvas, const SvgItem& item) {
    draw_rendered(canvas, icons_, quick_hash(item.svg.id(), item.size, item.rotation), {item.rect},
                  item.color, [&](PixelRect part) { return render_icon(item, part); });
}

}  // namespace quorbin::raster
