/*
 * Converts between text offsets and places in the window, using the display map and the layout of
 * the last frame. Layout positions are relative to `last_bounds`, so its origin is added on the
 * way to the window and subtracted on the way back. What needs pixels gives nothing where the
 * frame laid out no line, while wrapped rows and columns come from the display map alone. Vertical
 * movement joins the two: the map picks the row, and the goal's x places the caret in it if that
 * row was shaped, or else its column does.
 */
#include "tamsi/base/input/geometry.h"

#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

namespace {

const VisibleLine* laid_out_line(const InputBaseState& state, size_t line) {
    const auto& layout = state.display().last_layout;
    return layout ? layout->line(line) : nullptr;
}

DisplayPoint display_point(const InputBaseState& state, CaretPlace place) {
    return state.display().display_map.wrapper().offset_to_display_point(place.offset, place.affinity);
}

/// The line that shows the wrapped row at `point`, if the last frame shaped that very row.
const VisibleLine* line_with_shaped_row(const InputBaseState& state, DisplayPoint point) {
    const auto* line =
        laid_out_line(state, state.display().display_map.wrapper().wrap_row_to_buffer_line(point.row));
    // A line can be laid out with only some of its rows shaped, so finding the line is not enough.
    // If rows 10 to 19 of it were shaped, a point in its row 25 gives null.
    return line && line->layout.shaped_rows().contains(point.line_row) ? line : nullptr;
}

/// The top of a caret at `offset`, in the window.
std::optional<Point> caret_in_window(const InputBaseState& state, size_t offset,
                                     Affinity affinity = Affinity::RowStart) {
    const auto& display = state.display();
    const auto found = line_and_position_for_offset(state, offset, affinity);
    return found && display.last_bounds ? std::optional(display.last_bounds->origin + found->position)
                                        : std::nullopt;
}

}  // namespace

std::optional<LaidOutPosition> line_and_position_for_offset(const InputBaseState& state, size_t offset,
                                                            Affinity affinity) {
    const TextPoint point = state.text().offset_to_point(offset);
    const auto* line = laid_out_line(state, point.row);
    if (!line)
        return std::nullopt;
    const auto& layout = *state.display().last_layout;
    // The column comes from the text as it is now, but the layout from the last frame. If the line
    // has grown from 5 bytes to 8 since then, column 8 is cut to 5.
    const size_t index = std::min(point.column, line->layout.len());
    // `line` points into `layout.lines`, so the pointer difference is its index there. An index
    // for which the layout has no position falls back on the top left of the line.
    return LaidOutPosition{
        .line_index = size_t(line - layout.lines.data()),
        .row = line->layout.row_for_index(index, affinity),
        .position = Point{layout.text_x, line->top} +
                    line->layout.position_for_index(index, affinity).value_or(Point{}),
    };
}

std::optional<Bounds> row_bounds(const InputBaseState& state, size_t line) {
    const auto& display = state.display();
    const auto* visible = laid_out_line(state, line);
    if (!visible || !display.last_bounds)
        return std::nullopt;
    // The width is that of the whole input, not of the text, while the top is measured from the
    // text's own bounds.
    return Bounds{{display.input_bounds.origin.x, display.last_bounds->origin.y + visible->top},
                  {display.input_bounds.size.width, visible->layout.height()}};
}

std::optional<Bounds> range_bounds(const InputBaseState& state, Range range) {
    constexpr float caret_width = 1;
    auto start = caret_in_window(state, range.start);
    const auto end = start ? caret_in_window(state, range.end) : std::nullopt;
    // `end` is empty whenever this fallback is taken, so the result is then as wide as a caret.
    if (!start)
        start = caret_in_window(state, state.display().last_cursor_offset.value_or(state.cursor()));
    if (!start)
        return std::nullopt;
    // An end on a lower row can lie left of the start, and an empty range has both at one x. A
    // start at 40 and an end at 64 give a width of 24, but an end at 12 gives 1.
    const float width = end && end->x > start->x ? end->x - start->x : caret_width;
    return Bounds{*start, {width, state.display().last_layout->line_height}};
}

std::optional<Bounds> laid_out_bounds(const InputBaseState& state, Range range) {
    const auto start = caret_in_window(state, range.start);
    // At a soft wrap one offset shows on two rows. `RowEnd` keeps the end on the upper one, so
    // that a range filling a row does not grow by the row below.
    const auto end = caret_in_window(state, range.end, Affinity::RowEnd);
    if (!start || !end)
        return std::nullopt;
    const auto [left, right] = std::minmax(start->x, end->x);
    return Bounds::from_edges(left, start->y, right, end->y + state.display().last_layout->line_height);
}

std::optional<size_t> first_visible_offset(const InputBaseState& state) {
    const auto& layout = state.display().last_layout;
    return layout ? std::optional(layout->visible_byte_range().start) : std::nullopt;
}

std::optional<size_t> offset_under_point(const InputBaseState& state, Point point) {
    const auto& display = state.display();
    if (!display.last_layout || !display.last_bounds || !display.input_bounds.contains(point))
        return std::nullopt;
    // The test against `input_bounds` needed window coordinates; rows and line tops are measured
    // from the text's bounds, so the point changes its frame only now.
    point = point - display.last_bounds->origin;
    const auto hit = display.last_layout->row_at(point.y);
    if (!hit)
        return std::nullopt;
    const auto index =
        hit->line->layout.index_for_position(point - Point{display.last_layout->text_x, hit->line->top});
    return index ? std::optional(hit->line->start + *index) : std::nullopt;
}

std::optional<GoalColumn> measured_goal(const InputBaseState& state, CaretPlace place) {
    const DisplayPoint point = display_point(state, place);
    const auto* line = line_with_shaped_row(state, point);
    const auto position = line ? line->layout.position_for_index(
                                     state.text().offset_to_point(place.offset).column, place.affinity)
                               : std::nullopt;
    // The goal holds both measures because `vertical_target` uses x in a shaped row and the column
    // in any other.
    return position ? std::optional(GoalColumn{position->x, point.column}) : std::nullopt;
}

Range wrap_row_range(const InputBaseState& state, CaretPlace place) {
    return state.display().display_map.wrapper().row_range(display_point(state, place).row);
}

std::optional<ptrdiff_t> page_rows(const InputBaseState& state) {
    const auto& display = state.display();
    if (!display.last_layout)
        return std::nullopt;
    // Part of a row does not count: a height of 105 with rows of 20 gives 5.
    return saturating_cast<ptrdiff_t>(display.input_bounds.size.height / display.last_layout->line_height);
}

std::optional<CaretPlace> vertical_target(const InputBaseState& state, CaretPlace from,
                                          std::optional<GoalColumn> goal, ptrdiff_t rows) {
    if (!state.display().last_layout)
        return std::nullopt;
    const auto& map = state.display().display_map;
    // The cap stops at the last row: in a map of 10 rows, 20 down from row 3 gives row 9.
    const size_t display_row =
        std::min(offset_by(map.offset_to_display_row(from.offset, from.affinity), rows), map.row_count() - 1);
    // A display row can be a spacer, so the target is first mapped to a row of text, given the
    // direction of travel, and then to the wrapped row whose bytes bound the result.
    const Range row =
        map.wrapper().row_range(map.display_row_to_wrap_row(map.text_display_row(display_row, rows > 0)));

    // This is the answer by bytes, which stands unless the row was shaped: column 12 in a row that
    // starts at 200 gives 212.
    size_t offset = row.start + (goal ? goal->column : display_point(state, from).column);
    const DisplayPoint row_start = display_point(state, {row.start});
    // The index found by x counts from the start of the buffer line, not of the wrapped row, so
    // the line's start is added rather than `row.start`.
    if (const auto* line = goal ? line_with_shaped_row(state, row_start) : nullptr)
        offset = state.text().line_start_offset(line->line) +
                 line->layout.closest_index_in_row(row_start.line_row, goal->x).index;
    // A short row pulls the offset back: 212 in a row from 200 to 208 becomes 208. That end may
    // also be the start of the next wrapped row, and `RowEnd` keeps the caret on this one.
    offset = row.clamp(offset);
    return CaretPlace{offset, offset == row.end ? Affinity::RowEnd : Affinity::RowStart};
}

std::vector<Range> columnar_ranges(const InputBaseState& state, ColumnAnchor anchor, ColumnAnchor head) {
    const auto& map = state.display().display_map;
    const auto column_of = [&](ColumnAnchor corner) {
        // A corner can lie to the right of its line's text: at column 5 and 3 past the end it
        // counts as column 8.
        return display_point(state, {corner.offset}).column + corner.columns_past_line_end;
    };
    // Columns and rows are ordered separately, so a rectangle drawn up and to the left gives the
    // same ranges as one drawn down and to the right.
    const auto [left, right] = Range::between(column_of(anchor), column_of(head));
    const auto [top, bottom] =
        Range::between(map.offset_to_display_row(anchor.offset), map.offset_to_display_row(head.offset));

    std::vector<Range> ranges;
    // `bottom` is itself a row of the rectangle, hence the extra one. Spacer rows give no range,
    // so this is an upper bound.
    ranges.reserve(bottom - top + 1);
    for (size_t row = top; row <= bottom; ++row) {
        if (!map.is_spacer_row(row))
            ranges.push_back(
                {map.display_row_column_to_offset(row, left), map.display_row_column_to_offset(row, right)});
    }
    return ranges;
}

}  // namespace quorbin::tamsi::base::input
