#pragma once

#include "platform/host/raster/canvas.h"
#include "platform/paint/aging_cache.h"

namespace quorbin::raster {

/// Paints images and icons, keeping them at the sizes they were last shown in.
class PicturePainter {
public:
    void paint(const Canvas& canvas, const ImageItem& item);
    void paint(const Canvas& canvas, const SvgItem& item);

private:
    AgingCache<Image> scaled_images_{8 << 20};
    AgingCache<Image> icons_{1 << 19};
};

}  // namespace quorbin::raster
