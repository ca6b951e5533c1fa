#pragma once

// Boxes and waves are computed pixel by pixel, which is exact and many times quicker than filling their
// outlines.

#include "platform/host/raster/canvas.h"
#include "platform/paint/aging_cache.h"

namespace quorbin::raster {

/// Boxes that differ only in size are stretched from one small patch, so their corners are computed once.
class QuadPainter {
public:
    void paint(const Canvas& canvas, const QuadItem& quad);

private:
    AgingCache<Image> patches_{1 << 19};
};

void paint_wave(const Canvas& canvas, const WaveItem& wave);
void paint_path(const Canvas& canvas, const PathItem& item, float scale_factor);

}  // namespace quorbin::raster
