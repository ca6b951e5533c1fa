#pragma once

#include "tamsi/base/input/buffer/selections.h"
#include "tamsi/base/input/display/input_line.h"
#include "tamsi/base/input/display/wrap_rows.h"

namespace quorbin::tamsi::base::input {

/// The marks that are drawn over visible whitespace.
struct WhitespaceIndicators {
    ShapedLine space;
    ShapedLine tab;
};

/// An index with the row on which it shows.
struct LineIndex {
    size_t index = 0;
    Affinity affinity = Affinity::RowStart;

    bool operator==(const LineIndex&) const = default;
};

/// One laid-out buffer line. Indexes are bytes of the line, and points are relative to its top left corner.
/// Of a line with very many rows only some are shaped; the others have no width.
struct LineLayout {
    WrapRows rows;
    /// The rows from `first_shaped` on.
    std::vector<InputLine> shaped;
    size_t first_shaped = 0;
    /// Those of the shaped rows of a line that shows many, taken at once for `shaped_row`; else empty.
    RowBounds shaped_bounds;
    /// The runs of the text of the shaped rows, from the start of the first, and the tab width and font size
    /// that they were shaped at, so that the next frame can take a row again whose text and runs are the
    /// same. Empty where the rows do not show their text as it is.
    std::vector<TextRun> shaped_runs;
    float shaped_tab_width = 0;
    float shaped_font_size = 0;
    /// How far the rows after the first are moved to the right.
    float wrap_indent = 0;
    TextAlign alignment = TextAlign::Left;
    /// The width in which rows are aligned.
    float available_width = 0;
    float line_height = 0;

    size_t len() const { return rows.len(); }
    size_t row_count() const { return rows.count(); }
    Range shaped_rows() const { return Range::sized(first_shaped, shaped.size()); }
    /// The bytes of one of the shaped rows.
    Range shaped_row(size_t index) const {
        return shaped_bounds.empty() ? rows[index] : shaped_bounds[index];
    }
    const InputLine& row(size_t index) const;
    float row_x(size_t index) const;
    float row_y(size_t index) const { return float(index) * line_height; }
    float height() const { return row_y(row_count()); }
    /// Of the widest row with its indent.
    float width() const;

    /// None above and below the line.
    std::optional<size_t> row_at(float y) const;
    size_t row_for_index(size_t index, Affinity affinity = Affinity::RowStart) const;
    /// The top of a caret at `index`; none past the line.
    std::optional<Point> position_for_index(size_t index, Affinity affinity = Affinity::RowStart) const;
    /// The character under `point`, if there is one.
    std::optional<size_t> index_for_position(Point point) const;
    /// The caret nearest to `point`; none above and below the line.
    std::optional<LineIndex> closest_index_for_position(Point point) const;
    LineIndex closest_index_in_row(size_t row, float x) const;
    /// In the first row that reaches `x`, or else the end of the line.
    size_t closest_index_for_x(float x) const;
    /// How many columns `point` lies to the right of the end of the last row.
    size_t columns_past_line_end(Point point, float column_width) const;

    /// These paint only the rows that the content mask lets through.
    void paint_background(Scene& scene, Point origin) const;
    void paint(Scene& scene, Point origin, const WhitespaceIndicators* whitespace = nullptr) const;
};

}  // namespace quorbin::tamsi::base::input
