#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/built.h"
#include "latex/projection/projection.h"

#include <cstddef>

namespace quorbin::application::visual::rows {

/// The rich text of chunk `chunk`, which must exist, for its view as it stands. Pictures that `assets` lacks
/// are asked for and queued; run it inside an update of `assets`.
///
/// `before`, when given, is the chunk's last build, made from the view that the present one took blocks
/// from, with the same numbers, pictures and palette: the blocks that the view took are taken from it as
/// they were.
Built build(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette, const Built* before = nullptr);

}  // namespace quorbin::application::visual::rows
