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
    /// What a passing picture is drawn from. Of one shrunk to less than half its size the quicker filter
    /// would read a few of the pixels under each one drawn and leave the rest out, which breaks the strokes
    /// of text, so it is drawn from a copy averaged down by halves to no less than its size on the frame:
    /// one for each number of halvings, which the steps of a zoom share.
    SharedImage passing_source(const ImageItem& item);

    AgingCache<Image> scaled_images_{8 << 20};
    AgingCache<Image> shrunk_images_{8 << 20};
    AgingCache<Image> icons_{1 << 19};
};

}  // namespace quorbin::raster
