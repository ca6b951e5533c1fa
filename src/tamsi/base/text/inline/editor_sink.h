#pragma once

#include "platform/element/scroll_handle.h"
#include "platform/entity/entity.h"
#include "tamsi/base/selection/laid_out_text.h"
#include "tamsi/base/text/inline/inline_state.h"
#include "tamsi/base/text/inline/ranged.h"

#include <optional>
#include <span>

namespace quorbin::tamsi::base::text {

struct LeafGeometry;

/// Of a table wider than its frame: where it is scrolled sideways, and the drawing that shows it, to be drawn
/// again once that moves.
struct SidewaysScroll {
    ScrollHandle handle;
    AnyWeakEntity redraw;
};

/// In the offsets of a leaf, an inline object or an image is as long as U+FFFC.
inline constexpr size_t leaf_object_length = 3;

/// Hears, during prepaint, where the text of each leaf of an editor was laid out. That is how an editor can
/// use the elements of rich text without their knowing of it.
class EditorSink {
public:
    virtual ~EditorSink() = default;

    /// The innermost one that is installed, or null.
    static EditorSink* current();

    /// One text that is all of the leaf.
    virtual void report(LeafKey leaf, const LaidOutText& text) = 0;

    /// The pieces that follow replace whatever the leaf had. They are about `count`, for a sink that makes
    /// room for them.
    virtual void begin_pieces(LeafKey leaf, size_t count) = 0;
    /// The pieces that follow stand in this line.
    virtual void begin_line(Bounds line) = 0;
    /// `text` lies at `range` of the leaf, and stands `at` from where it places itself, in a line of
    /// `direction`. `fragment` is the box of a piece of a flow in its line, with the padding of its code box.
    /// The sink may keep `text`, which may be held by the layout of the flow, and is never changed.
    virtual void report_text_piece(LeafKey leaf, Range range, std::shared_ptr<const LaidOutText> text,
                                   Point at, bidi::Direction direction, std::optional<Bounds> fragment) = 0;
    /// An inline object or an image. In right-to-left text, its start is its right edge.
    virtual void report_box_piece(LeafKey leaf, Range range, Bounds bounds, bool right_to_left) = 0;
    /// The caret of an empty line.
    virtual void report_empty_piece(LeafKey leaf, size_t offset, Bounds bounds) = 0;

    /// The table cell that holds the leaf, and how its table scrolls sideways if it does.
    virtual void report_cell(LeafKey leaf, Bounds bounds, const std::optional<SidewaysScroll>& scroll) = 0;

    /// The leaf as an earlier frame's prepaint was told of it, for what a cached view drew then.
    virtual void report_again(LeafKey leaf, const LeafGeometry& geometry) = 0;

    /// What to paint behind the leaf's text.
    virtual std::span<const Ranged<Hsla>> backgrounds(LeafKey leaf) const = 0;
};

/// Makes `sink` the current one while `body` runs.
void with_sink(EditorSink& sink, FunctionRef<void()> body);

}  // namespace quorbin::tamsi::base::text
