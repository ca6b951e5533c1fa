#pragma once

#include "tamsi/base/global_state.h"
#include "tamsi/base/selection/laid_out_text.h"

// What lies between the two window points of a selection, in reading order. Their order does not matter.

namespace quorbin::tamsi::base {

/// The carets at the two ends of some text, as rectangles without width.
struct CaretPair {
    Bounds start;
    Bounds end;

    bool operator==(const CaretPair&) const = default;
};

/// What a multiple click selects, and a drag after it extends by.
enum class SelectionUnitKind : std::uint8_t { Word, Line };

/// One run of a participant's text.
struct TextSelectionRun {
    LaidOutText layout;
    /// The line that the run shares with others, if it is part of a flow.
    std::optional<Bounds> line_bounds;

    /// Nothing if there is no such unit at `index`.
    std::optional<CaretPair> unit_carets(size_t index, SelectionUnitKind kind) const;
    CaretPair carets_of(Range range) const;
};

/// The bytes of `text` whose characters have their centres in the selection. A line feed counts as standing
/// just after its row. With `line_bounds`, every row is taken to be as high as that.
std::optional<Range> project_selection_lines(const LaidOutText& text, SelectionEnds selection,
                                             std::optional<Bounds> line_bounds = {});

/// Whether the selection takes in something that fills `bounds` on its row.
bool point_in_text_selection(Bounds bounds, SelectionEnds selection,
                             bidi::Direction row_direction = bidi::Direction::LeftToRight);

}  // namespace quorbin::tamsi::base
