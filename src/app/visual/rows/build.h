#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/built.h"
#include "latex/projection/projection.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace quorbin::application::visual::rows {

/// Memory for the nodes of a long paragraph, left by a build that is gone: the next build of a paragraph as
/// long lays its nodes there. A fresh buffer of a megabyte or more is mapped anew by the allocator and
/// faulted in page by page, which at each key typed into a paragraph of thousands of lines was a share of the
/// key. Builds are freed on another thread than the one that builds the rows.
class NodeRoom {
public:
    /// From this many bytes on, a paragraph's nodes are worth keeping room for.
    static constexpr std::size_t least = std::size_t{1} << 20;

    /// Room for at least `count` nodes, empty; none if what is kept is smaller.
    std::vector<tamsi::base::text::InlineNode> take(std::size_t count);
    /// Keeps the memory of `built`'s longest paragraph, if it was typed into and is larger than what is kept.
    /// That paragraph is left empty.
    void keep(Built& built);

private:
    std::mutex mutex_;
    std::vector<tamsi::base::text::InlineNode> kept_;
};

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
    /// Where a long paragraph may lay its nodes.
    NodeRoom* room = nullptr;
};

/// The rich text of chunk `chunk`, which must exist, for its view as it stands. Pictures that `assets` lacks
/// are asked for and queued; run it inside an update of `assets`.
Built build(const latex::projection::Projection& projection, std::size_t chunk, Assets& assets,
            const Palette& palette, Before before = {});

}  // namespace quorbin::application::visual::rows
