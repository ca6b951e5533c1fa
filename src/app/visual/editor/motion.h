#pragma once

#include "app/visual/editor/frame.h"
#include "latex/projection/projection.h"
#include "latex/rules/gap.h"
#include "latex/rules/keys.h"

#include <optional>
#include <string_view>
#include <utility>

// Where the caret goes, and which source offset lies under a point. The caret lives in the source; these
// functions turn between source offsets and the leaves laid out in the last frame, and change nothing.
namespace quorbin::application::visual::motion {

using latex::projection::At;

using latex::projection::LeafKey;
using latex::projection::Projection;
using EdgeKind = latex::rules::gap::Edge;

using latex::rules::keys::is_word;

/// The place under a window point: a caret in the nearest leaf, or a gap place beside it.
std::optional<HitPlace> hit(const Projection& projection, const Geometry& geometry, Point point);
/// The caret under `point` in `leaf`.
std::optional<Caret> resolve(const Projection& projection, const Geometry& geometry, LeafKey leaf,
                             Point point);
/// The place a single press at `point` puts the caret: as `hit`, but a press on a display formula or
/// diagram drawn as a picture goes into its source, at the start of its first line after the opening, so
/// that what is typed next goes into the formula and not after its closing line.
std::optional<HitPlace> press(const Projection& projection, const Geometry& geometry, Point point);
/// The end of the argument of the chip under `point`, which puts the caret after its key.
std::optional<std::size_t> chip_key(const Projection& projection, const Geometry& geometry, Point point);

struct Vertical {
    Caret caret;
    /// The column to keep for the next vertical move.
    float goal_x = 0;
};
/// One line up or down from the caret, keeping the goal's column; skips pictures.
std::optional<Vertical> vertical(const Projection& projection, const Geometry& geometry, std::size_t offset,
                                 bool after, Goal goal, bool down);
/// The start or end of the caret's visual line.
std::optional<Caret> line_edge(const Projection& projection, const Geometry& geometry, std::size_t offset,
                               bool after, bool end);
/// One grapheme or one word left or right, across hidden markup and into the neighbouring leaves.
std::size_t horizontal(const Projection& projection, std::size_t offset, bool forward, bool by_word);
/// The start of the body, or the end of the document's last text.
std::size_t document_edge(const Projection& projection, bool forward);
/// A selection end that keeps the line break before `\end{document}` out.
std::size_t selection_end(const Projection& projection, std::size_t offset);
/// A backward step that lands in a label hidden at the start of a list item: the end of its key.
std::optional<std::size_t> into_hidden_label(const Projection& projection, std::size_t offset);
/// The gap place after chunk `chunk`, if its blank lines and its neighbours offer one.
std::optional<std::size_t> gap(const Projection& projection, std::size_t chunk);
/// The nearest gap place between `leaf` and its neighbour in the direction.
std::optional<std::size_t> gap_beyond(const Projection& projection, LeafKey leaf,
                                      std::optional<LeafKey> neighbour, bool forward);
/// The word around the offset, or one grapheme where there is none.
std::pair<std::size_t, std::size_t> word_at(const Projection& projection, std::size_t offset);
/// The next grapheme or word boundary in a leaf's shown text.
latex::projection::Shown boundary(std::string_view text, latex::projection::Shown offset, bool forward,
                                  bool by_word);

}  // namespace quorbin::application::visual::motion
