#pragma once

#include "platform/host/raster/rasterizer.h"

#include <QBackingStore>

namespace quorbin::desktop {

/// Keeps a window's pixels, and sends the server only those that change.
class Presenter {
public:
    Presenter(QWindow& window, Rasterizer& rasterizer)
        : window_(window), rasterizer_(rasterizer), store_(&window) {}

    void present(const Scene& scene, const Scene& previous);
    /// Shows all of `scene`, the one last presented, again: the window has been uncovered.
    void restore(const Scene& scene);

private:
    /// Gives the store the window's size. Returns whether that cost it its pixels.
    bool fit_store();
    /// Returns the area painted, in logical pixels.
    QRegion paint(const Scene& scene, const Damage& damage);
    void flush(const QRegion& region);

    QWindow& window_;
    Rasterizer& rasterizer_;
    QBackingStore store_;
    qreal scale_ = 0;
};

}  // namespace quorbin::desktop
