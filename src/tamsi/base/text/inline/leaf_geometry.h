#pragma once

#include "support/shared_list.h"
#include "tamsi/base/text/inline/editor_sink.h"

#include <memory>
#include <span>
#include <unordered_map>

namespace quorbin {
class Context;
}

namespace quorbin::tamsi::base::text {

/// Whether a caret belongs to what precedes its offset or to what follows it. At a wrap, that is the end of
/// one row or the start of the next.
enum class Affinity : std::uint8_t { Upstream, Downstream };

struct LeafCaret {
    size_t offset = 0;
    Affinity affinity = Affinity::Downstream;

    bool operator==(const LeafCaret&) const = default;
};

struct LeafPiece {
    enum class Kind : std::uint8_t { Whole, Text, Empty, Box };

    Kind kind = Kind::Empty;
    /// In the leaf's offsets.
    Range range;
    Bounds bounds;
    /// The line that it stands in, which it need not fill.
    Bounds line;
    /// Of the kinds `Whole` and `Text`, as it was laid out: it stands `laid_out_at` from where that places
    /// it, and reads in `direction` where that is set. It may be held by what laid it out, as a flow's layout
    /// holds the texts of its lines: the pieces told of at each frame then take no copy of each.
    std::shared_ptr<const LaidOutText> laid_out;
    Point laid_out_at;
    std::optional<bidi::Direction> direction;
    /// Of a `Box`: whether it starts at its right edge.
    bool right_to_left = false;
    /// Of a `Text` in a flow: its box in the line, with the padding of its code box.
    std::optional<Bounds> fragment;
    /// What its paint was clipped to, such as the box of a list item's text, when it was told of in a
    /// prepaint that knew.
    std::optional<Bounds> mask;

    /// Of the kinds `Whole` and `Text`: its text where it stands.
    std::optional<LaidOutText> text() const;
};

/// Where a leaf paints a background of some of its offsets: behind the text of its pieces of text, and over
/// its boxes, which may be opaque.
struct BackgroundBoxes {
    std::vector<Bounds> behind;
    std::vector<Bounds> over;
};

/// The pieces of a leaf as one prepaint told of them. They are never changed once told, so that the frames
/// that show the leaf as an earlier one drew it share them instead of copying each piece.
using LeafPieces = SharedList<LeafPiece>;

/// Where one leaf of an editor lies in the window.
struct LeafGeometry {
    LeafPieces pieces;
    /// The table cell that holds it.
    std::optional<Bounds> cell;
    /// What its table's paint was clipped to, with the cell: of a table scrolled sideways, the part in view.
    std::optional<Bounds> cell_mask;
    /// Of a cell in a table that scrolls sideways.
    std::optional<SidewaysScroll> cell_scroll;

    Bounds bounds() const;
    float line_height() const;
    /// As high as the font, within the line.
    float caret_height() const;

    /// The boxes that the leaf paints a background of `range` in, in its offsets, as its pieces paint those
    /// they are given while laid out, within what their paint was clipped to: of the text, those that meet
    /// the lines from `top` to `bottom`.
    BackgroundBoxes background_boxes(Range range, float top, float bottom) const;

    /// The nearest caret position.
    LeafCaret caret_for_position(Point position) const;
    /// Where the line nearest to `position` begins and ends in the text's order. In a line of both directions
    /// either may stand inside it on screen: under a left-to-right paragraph, a line that ends in a
    /// right-to-left sentence ends where that sentence's last word stands.
    std::pair<LeafCaret, LeafCaret> line_ends(Point position) const;
    /// The top of the caret's line. Beside a tall box, that of the box's last line.
    Point position_for_caret(LeafCaret caret) const;
};

using LeafGeometries = std::unordered_map<LeafKey, LeafGeometry>;
using LeafColorRanges = std::unordered_map<LeafKey, ColorRanges>;

/// Where the leaves lie that `prepaint` prepaints. They are given `backgrounds` to paint. A cached view that
/// is not drawn again reports nothing. With `context`, each piece keeps the content mask that it was
/// prepainted in. With `earlier`, what the same prepaint told before, each leaf's pieces are gathered in room
/// for as many as it had then.
LeafGeometries collect_leaf_geometry(const LeafColorRanges& backgrounds, FunctionRef<void()> prepaint,
                                     const Context* context = nullptr,
                                     const LeafGeometries* earlier = nullptr);

/// `leaves` as a drawing copied `offset` on from where they were told of tells of them, in `mask`: what their
/// paint was clipped to moves with them, within the mask.
void move_leaf_geometry(LeafGeometries& leaves, Point offset, Bounds mask);

/// Tells `sink` of `leaves` as their prepaint did, for what a cached view drew in an earlier frame.
void report_leaf_geometry(const LeafGeometries& leaves, EditorSink& sink);

}  // namespace quorbin::tamsi::base::text
