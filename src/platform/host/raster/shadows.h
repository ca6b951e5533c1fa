#pragma once

#include "platform/host/raster/canvas.h"
#include "platform/paint/aging_cache.h"

namespace quorbin::raster {

/// Paints shadows from small blurred masks. Along a straight edge a shadow does not change, so one mask with
/// a stretchable middle serves boxes of every size.
class ShadowPainter {
public:
    void paint(const Canvas& canvas, const ShadowItem& shadow);

private:
    AgingCache<Image> masks_{1 << 20};
};

}  // namespace quorbin::raster
