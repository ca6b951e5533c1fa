#pragma once

#include "platform/text/shaped_line.h"
#include "support/bidi.h"
#include "support/function_ref.h"
#include "support/shared_string.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace quorbin {
class TextLayout;
}

namespace quorbin::tamsi::base {

/// One visual row of a laid-out text.
struct TextRow {
    const WrappedLayout& line;
    /// Its number in `line`, and what it has of it.
    size_t number = 0;
    WrappedRow part;
    /// Where `line` begins in the text.
    size_t line_start = 0;
    /// In the window, with the alignment applied.
    Bounds bounds;

    Range bytes() const { return part.bytes + line_start; }
    bool ends_line() const { return number + 1 == line.row_count(); }
    /// Turns an `x` of the line's glyphs into one of the window.
    float window_x(float x) const { return bounds.left() + x - part.start_x; }
};

/// A text as one frame placed it. Copies share the lines, and stay valid after the frame. Indexes are bytes
/// of `text`; positions are in the window, with the alignment applied.
struct LaidOutText {
    /// From the prepaint of `layout` on.
    static LaidOutText of(const TextLayout& layout);

    SharedString text;
    /// One for each piece of the text between line feeds. Never null or empty.
    std::shared_ptr<const std::vector<WrappedLine>> lines;
    Bounds bounds;
    float line_height = 0;
    TextAlign align = TextAlign::Left;
    /// Set for a part of a paragraph. Otherwise each line reads as its own first letter says.
    std::optional<bidi::Direction> direction;

    /// Visits the rows that reach below `top` and begin at or above `bottom`, without looking at the others.
    void for_each_row(float top, float bottom, FunctionRef<void(const TextRow&)> visit) const;
    /// The row at `y`, or the nearest one.
    TextRow row_at(float y) const;

    /// The top of a caret before `index`. Past what is shown, that of one at its end.
    Point position_for_index(size_t index, RowAffinity affinity = RowAffinity::EndOfRow) const;
    /// The character at `position`, or else the nearest end of the nearest row.
    IndexHit index_for_position(Point position) const;
    /// The caret position nearest to `position`.
    size_t closest_index_for_position(Point position) const;

    /// What covers `range` in the rows between `top` and `bottom`: one box a row, or several where the row
    /// mixes directions.
    std::vector<Bounds> range_boxes(Range range, float top = -std::numeric_limits<float>::infinity(),
                                    float bottom = std::numeric_limits<float>::infinity()) const;
};

}  // namespace quorbin::tamsi::base
