/*
 * Finds lines and positions in what the last frame laid out. The lookups are binary searches, so
 * they depend on `lines` being in ascending order.
 */
#include "tamsi/base/input/layout/last_layout.h"

namespace quorbin::tamsi::base::input {

const VisibleLine* LastLayout::line(size_t buffer_line) const {
    const auto found = std::ranges::lower_bound(lines, buffer_line, {}, &VisibleLine::line);
    return found != lines.end() && found->line == buffer_line ? &*found : nullptr;
}

const VisibleLine* LastLayout::line_of_offset(size_t offset) const {
    // The first line that ends at or after `offset`, so an offset at a line's end belongs to that
    // line. If it starts later, `offset` is in text that was not laid out.
    const auto found =
        std::ranges::lower_bound(lines, offset, {}, [](const VisibleLine& line) { return line.bytes().end; });
    return found != lines.end() && found->start <= offset ? &*found : nullptr;
}

std::optional<RowHit> LastLayout::row_at(float y) const {
    const auto found = std::ranges::upper_bound(lines, y, {}, &VisibleLine::block_bottom);
    if (found == lines.end() || !(y >= found->top - found->spacer_above))
        return std::nullopt;
    if (y >= found->top && y < found->bottom())
        return RowHit{&*found, false};
    // Between the rows and the lower spacer lie the rows of the inline completion, which give no
    // hit.
    if (y < found->top || y >= found->bottom() + found->completion_height)
        return RowHit{&*found, true};
    return std::nullopt;
}

std::optional<Point> LastLayout::position_for_offset(size_t offset, Affinity affinity) const {
    const VisibleLine* found = line_of_offset(offset);
    if (!found)
        return std::nullopt;
    return *found->layout.position_for_index(offset - found->start, affinity) + Point{text_x, found->top};
}

float LastLayout::row_top(size_t display_row) const {
    // Counts from the last line that starts at or above the row, or from the first line if there
    // is none. Unseen rows are taken as evenly spaced: with row 10 at 100 and a line height of 20,
    // row 8 is at 60.
    const auto next = std::ranges::upper_bound(lines, display_row, {}, &VisibleLine::display_row);
    const VisibleLine& near = next == lines.begin() ? *next : next[-1];
    const ptrdiff_t rows = signed_diff(display_row, near.display_row);
    const bool past_text = rows >= ptrdiff_t(near.layout.row_count());
    return near.top + float(rows) * line_height + (past_text ? near.completion_height : 0);
}

}  // namespace quorbin::tamsi::base::input
