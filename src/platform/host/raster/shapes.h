#pragma once

// Boxes and waves are computed pixel by pixel, which is exact and many times quicker than filling their
// outlines.

#include "platform/host/raster/canvas.h"

namespace quorbin::raster {

void paint_quad(const Canvas& canvas, const QuadItem& quad);
void paint_wave(const Canvas& canvas, const WaveItem& wave);
void paint_path(const Canvas& canvas, const PathItem& item, float scale_factor);

}  // namespace quorbin::raster
