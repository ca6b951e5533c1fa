#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/built.h"
#include "latex/projection/projection.h"

#include <cstddef>
#include <vector>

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
    /// The row's last build, from any view of the chunk, with the same numbers, palette and other sources:
    /// a paragraph built again takes from it the nodes of the text and formulas that an edit did not reach.
    const Built* last = nullptr;
    /// A build of another chunk, with the same sources.
    struct Other {
        ChunkId chunk = 0;
        const Built* built = nullptr;
    };
    /// The last builds of other chunks that an edit may have parted this one from or joined into it, as the
    /// paragraph an Enter cut in two, whose second half is a chunk of its own, or the half that a Backspace
    /// joined to the one before: a paragraph takes from them too the nodes at its start or its end that they
    /// stand for.
    std::vector<Other> others;
    /// The typesetting runs that had ended and the picture entity's generation when `last` was made: while
    /// both stand, each formula that it found still to show its picture does.
    std::uint64_t last_runs = 0;
    std::uint64_t last_generation = 0;
};

/// The rich text of chunk `chunk`, which must exist, for its view as it stands. Pictures that `assets` lacks
/// are asked for and queued; run it inside an update of `assets`.
Built build(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette, Before before = {});

}  // namespace quorbin::application::visual::rows
