#include "platform/host/desktop/presenter.h"

#include "platform/host/desktop/conversions.h"

#include <QPainter>
#include <QScreen>

namespace quorbin::desktop {
namespace {

PixelBuffer pixels_of(QImage& image) {
    return {image.bits(), image.width(), image.height(), image.bytesPerLine()};
}

bool is_our_format(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

/// The most pixels that one flush sends the server, in bytes. Pixels go inside the request, and the toolkit
/// copies each flush's into a buffer that it keeps at the largest size it has needed: a whole window sent at
/// once, as at the first frame, kept several megabytes that only the next such frame used again.
constexpr qreal most_bytes_sent_at_once = 512 * 1024;

std::int64_t area_of(const Damage& damage) {
    std::int64_t area = 0;
    for (const PixelRect rect : damage)
        area += rect.area();
    return area;
}

}  // namespace

std::vector<QRegion> bands_of(const QRegion& region, qreal scale, qreal most_bytes) {
    const QRect bounds = region.boundingRect();
    const qreal row_bytes =
        std::max(1, bounds.width()) * 4 * std::max<qreal>(scale, 1) * std::max<qreal>(scale, 1);
    const int rows = std::max(1, static_cast<int>(most_bytes / row_bytes));
    std::vector<QRegion> bands;
    for (int top = bounds.top(); top <= bounds.bottom(); top += rows) {
        if (QRegion band = region.intersected(QRect(bounds.left(), top, bounds.width(), rows));
            !band.isEmpty())
            bands.push_back(std::move(band));
    }
    return bands;
}

bool store_fits(QSize store, QSize window) {
    constexpr std::int64_t most_pixels_per_needed = 4;
    return store.width() >= window.width() && store.height() >= window.height() &&
           std::int64_t{store.width()} * store.height() <=
               most_pixels_per_needed *
                   std::max<std::int64_t>(1, std::int64_t{window.width()} * window.height());
}

bool Presenter::present(const Scene& scene, const Scene& previous) {
    const Damage damage = fit_store(scene) ? Damage{scene.pixel_bounds()} : damage_between(previous, scene);
    if (shared_)
        return send(paint_shared(scene, damage));
    if (!flush(paint(scene, damage)))
        return false;
    if (!settles_)
        return true;
    sent_.insert(sent_.end(), damage.begin(), damage.end());
    // A frame that painted much, as one that scrolls does, would cost more to paint twice than the wait.
    if (area_of(sent_) * 16 > scene.pixel_bounds().area())
        sent_.clear();
    return true;
}

void Presenter::settle(const Scene& scene) {
    const Damage sent = std::exchange(sent_, {});
    if (!sent.empty() && shown_size_ == window_.size() && scale_ == window_.devicePixelRatio())
        paint(scene, sent);
}

bool Presenter::restore(const Scene& scene) {
    sent_.clear();
    // Uncovered at a new size before its frame, as a window just maximized may be, the window shows the last
    // frame again from where it is kept. Fitted to it, the store would count as holding the new size, and the
    // frame at that size would paint only what changed, into a store that holds the old one.
    if (!drawn_at_window_size(scene))
        return shared_ ? send({scene.pixel_bounds()}) : flush(QRect({}, store_.size()));
    const bool anew = fit_store(scene);
    if (shared_) {
        if (anew)
            paint_shared(scene, {scene.pixel_bounds()});
        return send({scene.pixel_bounds()});
    }
    if (anew)
        paint(scene, {scene.pixel_bounds()});
    return flush(QRect({}, window_.size()));
}

bool Presenter::drawn_at_window_size(const Scene& scene) const {
    const auto scale = static_cast<float>(window_.devicePixelRatio());
    return scene.scale_factor() == scale &&
           scene.pixel_bounds() == PixelRect::nearest({{}, to_size(window_.size()) * scale});
}

bool Presenter::fit_store(const Scene& scene) {
    const QSize window = window_.size();
    // The toolkit makes its window anew when it must change what the window's pixels are.
    const bool same_window = !shared_ || shared_->window() == window_.winId();
    if (window == shown_size_ && scale_ == window_.devicePixelRatio() && same_window)
        return false;
    const bool rescaled = std::exchange(scale_, window_.devicePixelRatio()) != window_.devicePixelRatio();
    shown_size_ = window;
    if (const auto anew = fit_shared(scene, rescaled))
        return *anew;
    // The toolkit makes a store anew at each size it is given: megabytes unmapped, and as many faulted in
    // again as the frame paints them, in each frame of a window being resized. One that holds the window is
    // kept, unless it has far more pixels than the window needs, and with it the pixels of the last frame.
    const bool anew = rescaled || !store_fits(store_.size(), window);
    if (anew)
        store_.resize(window);
    return anew;
}

std::optional<bool> Presenter::fit_shared(const Scene& scene, bool rescaled) {
    if (!shares_)
        return std::nullopt;
    const QSize pixels(scene.pixel_bounds().width(), scene.pixel_bounds().height());
    if (shared_ && shared_->window() == window_.winId() && store_fits(shared_->room(), pixels))
        return rescaled;
    // Made at the size of the screen, the room holds the window while it is resized on it.
    QSize screen;
    if (const QScreen* shown_on = window_.screen())
        screen = shown_on->size() * shown_on->devicePixelRatio();
    shared_.reset();
    shared_ = SharedPixels::for_window(window_.winId(), room_for(pixels, screen));
    shares_ = shared_ != nullptr;
    return shares_ ? std::optional(true) : std::nullopt;
}

Hsla Presenter::backdrop() const {
    return window_.format().hasAlpha() ? Hsla{} : colors::white;
}

QRegion Presenter::paint(const Scene& scene, const Damage& damage) {
    // Qt counts in whole logical pixels, and may clear all that it is told of. So the damage is widened to
    // those, and, where they do not fall on device pixels, by enough to cover Qt's rounding.
    const auto scale = static_cast<float>(scale_);
    const int margin = scale == std::floor(scale) ? 0 : 1;
    QRegion region;
    Damage widened;
    for (const PixelRect rect : damage) {
        const QRect logical = to_qt(rect.dilate(margin).to_bounds() * (1 / scale)).toAlignedRect();
        region += logical.intersected(QRect({}, store_.size()));
        widened.push_back(
            PixelRect::around(to_bounds(logical) * scale).dilate(margin).intersect(scene.pixel_bounds()));
    }
    if (region.isEmpty())
        return region;

    const Hsla backdrop = this->backdrop();
    store_.beginPaint(region);
    QPaintDevice* device = store_.paintDevice();
    if (auto* image = dynamic_cast<QImage*>(device); image && is_our_format(*image)) {
        rasterizer_.paint(scene, pixels_of(*image), widened, backdrop);
    } else {
        // A screen of 16 or 30 bits.
        QImage frame(scene.pixel_bounds().width(), scene.pixel_bounds().height(),
                     QImage::Format_ARGB32_Premultiplied);
        rasterizer_.paint(scene, pixels_of(frame), widened, backdrop);
        frame.setDevicePixelRatio(scale_);
        QPainter painter(device);
        painter.setClipRegion(region);
        painter.drawImage(0, 0, frame);
    }
    store_.endPaint();
    return region;
}

Damage Presenter::paint_shared(const Scene& scene, const Damage& damage) {
    const PixelRect bounds = scene.pixel_bounds();
    Damage painted;
    for (const PixelRect rect : damage) {
        if (const PixelRect inside = rect.intersect(bounds); !inside.is_empty())
            painted.push_back(inside);
    }
    if (!painted.empty())
        rasterizer_.paint(scene, shared_->pixels({bounds.width(), bounds.height()}), painted, backdrop());
    return painted;
}

bool Presenter::send(const Damage& painted) {
    if (!window_.isExposed() || painted.empty())
        return false;
    for (const PixelRect rect : painted)
        shared_->send(rect);
    shared_->flush();
    return true;
}

bool Presenter::flush(const QRegion& region) {
    if (!window_.isExposed() || region.isEmpty())
        return false;
    for (const QRegion& band : bands_of(region, scale_, most_bytes_sent_at_once))
        store_.flush(band);
    return true;
}

}  // namespace quorbin::desktop
