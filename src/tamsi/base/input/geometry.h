#pragma once

#include "platform/layout/geometry.h"
#include "tamsi/base/input/buffer/selections.h"

#include <optional>
#include <vector>

/// Where offsets are on screen. All of it is read from the display map and the last frame: nothing is shaped.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// An offset with the row on which it shows.
struct CaretPlace {
    size_t offset = 0;
    Affinity affinity = Affinity::RowStart;
};

struct LaidOutPosition {
    /// Among the lines of the last layout.
    size_t line_index = 0;
    /// Among the wrapped rows of that line.
    size_t row = 0;
    /// The top of the row, relative to the element's last bounds.
    Point position;
};

/// A corner of a rectangular selection.
struct ColumnAnchor {
    size_t offset = 0;
    size_t columns_past_line_end = 0;

    bool operator==(const ColumnAnchor&) const = default;
};

/// None unless the last frame laid out the line of `offset`.
std::optional<LaidOutPosition> line_and_position_for_offset(const InputBaseState& state, size_t offset,
                                                            Affinity affinity = Affinity::RowStart);
/// The rows of a buffer line in the window, if the last frame laid it out.
std::optional<Bounds> row_bounds(const InputBaseState& state, size_t line);
/// Where `range` starts in the window, one row high. Falls back on the caret if the range is out of view.
std::optional<Bounds> range_bounds(const InputBaseState& state, Range range);
/// From the top left of `range` to its bottom right in the window, if the last frame laid out both ends.
std::optional<Bounds> laid_out_bounds(const InputBaseState& state, Range range);
/// Where the text that the last frame laid out starts.
std::optional<size_t> first_visible_offset(const InputBaseState& state);
/// The offset of the character drawn at `point` of the window.
std::optional<size_t> offset_under_point(const InputBaseState& state, Point point);

/// The goal that aims at `place`, if its line is laid out.
std::optional<GoalColumn> measured_goal(const InputBaseState& state, CaretPlace place);
/// The bytes of the wrapped row that shows `place`.
Range wrap_row_range(const InputBaseState& state, CaretPlace place);
/// How many whole rows the input shows. None before the first layout.
std::optional<ptrdiff_t> page_rows(const InputBaseState& state);

/// The place `rows` display rows below `from` (above, if negative) that is nearest to `goal`, stopping at the
/// first and last row. Where that row is not laid out, or there is no goal, it goes by bytes. None before the
/// first layout.
std::optional<CaretPlace> vertical_target(const InputBaseState& state, CaretPlace from,
                                          std::optional<GoalColumn> goal, ptrdiff_t rows);

/// One range for each row of text in the rectangle between two corners, from the top down.
std::vector<Range> columnar_ranges(const InputBaseState& state, ColumnAnchor anchor, ColumnAnchor head);

}  // namespace quorbin::tamsi::base::input
