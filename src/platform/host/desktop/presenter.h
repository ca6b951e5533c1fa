#pragma once

#include "platform/host/desktop/shared_pixels.h"
#include "platform/host/raster/rasterizer.h"

#include <QBackingStore>

#include <memory>
#include <vector>

namespace quorbin::desktop {

/// `region`, of a window `scale` device pixels to a logical one, cut into bands across it each of at most
/// `most_bytes` of pixels, from top to bottom.
std::vector<QRegion> bands_of(const QRegion& region, qreal scale, qreal most_bytes);

/// Whether a store of size `store` may go on holding the pixels of a window of size `window`: it covers the
/// window, with not too many pixels to spare.
bool store_fits(QSize store, QSize window);

/// Keeps a window's pixels, and sends the server only those that change. Where the X server can take them
/// from memory shared with the program, they are kept there, and the caller has the server answer each frame
/// before it presents the next (`x11::ask_for_answer`), so that no frame paints over pixels that the server
/// may still be reading; elsewhere, they go through the toolkit's store.
class Presenter {
public:
    Presenter(QWindow& window, Rasterizer& rasterizer)
        : window_(window), rasterizer_(rasterizer), store_(&window) {}

    /// Both return whether the server was sent anything.
    bool present(const Scene& scene, const Scene& previous);
    /// Shows all of `scene`, the one last presented, again: the window has been uncovered.
    bool restore(const Scene& scene);

    void draw_ahead(const Scene& scene) { rasterizer_.draw_ahead(scene); }

    /// Whether the window's pixels are in memory shared with the server.
    bool shares_pixels() const { return shared_ != nullptr; }
    /// Whether `settle` has work.
    bool unsettled() const { return !sent_.empty(); }
    /// Where pixels go to the server through memory that both share, the toolkit waits for the server to
    /// answer before it lets a frame paint over pixels that it sent and the server may still be reading. This
    /// has that wait while nothing else is to be done, so that the next frame, which may answer a key, goes
    /// straight to painting: it paints the small areas sent since it was last called again from `scene`, the
    /// one last presented, which they already show.
    void settle(const Scene& scene);
    /// The window waits for the server's answer to each frame before it draws the next, so no frame paints
    /// over pixels that the server may still be reading: from now on nothing is kept for `settle`.
    void frames_answered() {
        settles_ = false;
        sent_.clear();
    }

private:
    /// Whether `scene` was drawn for the window at its present size and scale.
    bool drawn_at_window_size(const Scene& scene) const;
    /// Gives the store room for the window at the size of `scene`, which is the window's. Returns whether the
    /// window's pixels must all be painted again: its scale changed, or the store was made anew. A store kept
    /// at a new size holds the last frame's pixels where they were.
    bool fit_store(const Scene& scene);
    /// Returns whether the pixels are to be painted anew, or nullopt where they cannot be shared.
    std::optional<bool> fit_shared(const Scene& scene, bool rescaled);
    Hsla backdrop() const;
    /// Returns the area painted, in logical pixels.
    QRegion paint(const Scene& scene, const Damage& damage);
    /// Returns the area painted, in device pixels.
    Damage paint_shared(const Scene& scene, const Damage& damage);
    /// Both return whether the server was sent anything.
    bool flush(const QRegion& region);
    bool send(const Damage& painted);

    QWindow& window_;
    Rasterizer& rasterizer_;
    QBackingStore store_;
    std::unique_ptr<SharedPixels> shared_;
    /// Whether pixels may yet be shared with the server: none have been refused.
    bool shares_ = true;
    qreal scale_ = 0;
    /// The window's size when it was last painted whole. The store may be larger.
    QSize shown_size_;
    /// What was sent since the last `settle`, while it stays small enough to paint again for nothing.
    Damage sent_;
    bool settles_ = true;
};

}  // namespace quorbin::desktop
