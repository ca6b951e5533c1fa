#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/built.h"
#include "latex/projection/projection.h"

#include <cstddef>

namespace quorbin::application::visual::rows {

/// The chunk's last build, with the same numbers, palette and other sources, that a new build of the row
/// takes blocks of its callout from.
struct Before {
    const Built* built = nullptr;
    /// The typesetting runs that had ended when it was made: a block that waits for a formula typeset since
    /// is built again.
    std::uint64_t runs = 0;
    /// It was made from the view as it stands, and a run has finished formulas it waited for: every other
    /// block of the callout stands as it was. Else it was made from the view that the present one took
    /// blocks from, and only those are taken.
    bool same_view = false;
};

/// The rich text of chunk `chunk`, which must exist, for its view as it stands. Pictures that `assets` lacks
/// are asked for and queued; run it inside an update of `assets`.
Built build(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette, Before before = {});

/// Asks `assets` for the pictures of the formulas that the build of chunk `chunk` would show, under the same
/// keys, so that they may be typeset before the row is first built; reads the chunk's view, and nothing
/// counted over the whole text. Run it inside an update of `assets`.
void ask_pictures(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
                  const Palette& palette);
/// Asks `assets` for the pictures of the inline formulas between single dollars in the text of chunk `chunk`,
/// whose view is not made yet, under the keys that its build would ask for them with: most inline formulas
/// are written so. Reads no view; those it cannot tell from the text alone (in a group, verbatim text or the
/// preamble) are left to the build. Run it inside an update of `assets`.
void ask_inline_pictures(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
                         const Palette& palette);

}  // namespace quorbin::application::visual::rows
