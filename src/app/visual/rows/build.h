#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/built.h"
#include "latex/projection/projection.h"

#include <cstddef>

namespace quorbin::application::visual::rows {

/// The rich text of chunk `chunk`, which must exist, for its view as it stands. Pictures that `assets` lacks
/// are asked for and queued; run it inside an update of `assets`.
Built build(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette);

}  // namespace quorbin::application::visual::rows
