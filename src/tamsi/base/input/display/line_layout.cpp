/*
 * Maps between byte indexes and points in a wrapped line, and paints its visible rows. A lookup by
 * point picks the row from y, takes `row_x` off x and adds the row's start to what `InputLine`
 * answers; a lookup by index goes the other way. Row numbers and y come from `rows`, while widths
 * and glyphs exist only for the rows in `shaped`, with an empty row standing in for the others. At
 * a wrap one index belongs to two rows, and the affinity tells which is meant.
 */
#include "tamsi/base/input/display/line_layout.h"

#include "platform/paint/scene.h"

#include <cmath>

namespace quorbin::tamsi::base::input {

namespace {

/// The shaped rows that can show through the content mask. Glyphs may reach into the next row.
Range rows_in_mask(const LineLayout& layout, const Scene& scene, Point origin) {
    const Bounds mask = scene.content_mask() - origin;
    // With rows 20 high, a mask from 50 to 90 shows rows 2 to 4 and gives 1 to 5, one to spare on
    // either side.
    const Range rows{saturating_cast<size_t>(mask.top() / layout.line_height - 1),
                     saturating_cast<size_t>(mask.bottom() / layout.line_height + 2)};
    return rows.clamped_to(layout.shaped_rows());
}

void paint_whitespace(Scene& scene, const GlyphLayout& text, Point origin, float line_height,
                      const WhitespaceIndicators& marks) {
    for (size_t glyph = 0; glyph < text.glyphs.size(); ++glyph) {
        const char character = text.text[text.glyphs[glyph].index];
        const Bounds cell =
            Bounds::from_edges(text.x_of_glyph(glyph), 0, text.x_of_glyph(glyph + 1), line_height) + origin;
        if (character == ' ') {
            marks.space.paint(scene, {cell.center().x - marks.space.width() / 2, cell.top()}, line_height);
        } else if (character == '\t') {
            // Cuts a mark that is wider than its tab off at the tab's cell. Intersecting keeps the
            // outer clip in force, and the old mask has to be back before the next glyph.
            const Bounds mask = scene.content_mask();
            scene.set_content_mask(mask.intersect(cell));
            marks.tab.paint(scene, cell.origin, line_height);
            scene.set_content_mask(mask);
        }
    }
}

}  // namespace

const InputLine& LineLayout::row(size_t index) const {
    // Static, so that a reference to it can be returned.
    static const InputLine unshaped;
    return shaped_rows().contains(index) ? shaped[index - first_shaped] : unshaped;
}

float LineLayout::row_x(size_t index) const {
    const float indent = index > 0 ? wrap_indent : 0;
    // The indent also narrows the room for aligning, or a right-aligned row would end an indent
    // too far to the right.
    return indent + align_offset(alignment, available_width - indent, row(index).width());
}

float LineLayout::width() const {
    float widest = 0;
    for (size_t index = first_shaped; index < shaped_rows().end; ++index)
        widest = std::max(widest, row(index).width() + (index > 0 ? wrap_indent : 0));
    return widest;
}

std::optional<size_t> LineLayout::row_at(float y) const {
    // Refuses NaN as well. A line height of zero makes the height zero, so the division below is
    // not reached.
    if (!(y >= 0 && y < height()))
        return std::nullopt;
    // The division may round up to `row_count()` just above the bottom edge.
    return std::min(size_t(y / line_height), row_count() - 1);
}

size_t LineLayout::row_for_index(size_t index, Affinity affinity) const {
    // If a row breaks at byte 10, index 10 is the start of row 1, but with `RowEnd` byte 9 is
    // looked up, which lies in row 0.
    return rows.row_of(affinity == Affinity::RowEnd ? saturating_sub(index, 1) : index);
}

std::optional<Point> LineLayout::position_for_index(size_t index, Affinity affinity) const {
    if (index > len())
        return std::nullopt;
    const size_t number = row_for_index(index, affinity);
    return Point{row_x(number) + row(number).x_for_index(index - rows[number].start), row_y(number)};
}

std::optional<size_t> LineLayout::index_for_position(Point point) const {
    const auto number = row_at(point.y);
    const auto index = number ? row(*number).index_for_x(point.x - row_x(*number)) : std::nullopt;
    return index ? std::optional(rows[*number].start + *index) : std::nullopt;
}

LineIndex LineLayout::closest_index_in_row(size_t number, float x) const {
    const size_t index = rows[number].start + row(number).closest_index_for_x(x - row_x(number));
    // The end of a wrapped row is also the start of the next one. `RowEnd` makes `row_for_index`
    // find this row again, so that the caret does not jump down; after the last row there is
    // nothing to confuse it with.
    const bool at_wrap = number + 1 < row_count() && index == rows[number].end;
    return {index, at_wrap ? Affinity::RowEnd : Affinity::RowStart};
}

std::optional<LineIndex> LineLayout::closest_index_for_position(Point point) const {
    const auto number = row_at(point.y);
    return number ? std::optional(closest_index_in_row(*number, point.x)) : std::nullopt;
}

size_t LineLayout::closest_index_for_x(float x) const {
    for (size_t number = first_shaped; number < shaped_rows().end; ++number) {
        if (x - row_x(number) <= row(number).width())
            return closest_index_in_row(number, x).index;
    }
    return len();
}

size_t LineLayout::columns_past_line_end(Point point, float column_width) const {
    const size_t last = row_count() - 1;
    // An empty result differs from `last` too, so points above and below the line give 0.
    if (row_at(point.y) != last || !(column_width > 0))
        return 0;
    // If the row ends at 100 and columns are 10 wide, x = 126 is 2.6 columns and counts as 3.
    return saturating_cast<size_t>(std::round((point.x - row_x(last) - row(last).width()) / column_width));
}

void LineLayout::paint_background(Scene& scene, Point origin) const {
    const Range seen = rows_in_mask(*this, scene, origin);
    for (size_t number = seen.start; number < seen.end; ++number)
        row(number).paint_background(scene, origin + Point{row_x(number), row_y(number)}, line_height);
}

void LineLayout::paint(Scene& scene, Point origin, const WhitespaceIndicators* whitespace) const {
    const Range seen = rows_in_mask(*this, scene, origin);
    for (size_t number = seen.start; number < seen.end; ++number) {
        const Point corner = origin + Point{row_x(number), row_y(number)};
        row(number).paint(scene, corner, line_height);
        // Inlays have an empty range and get no marks, since the spaces in their labels are not in
        // the buffer.
        for (const InlineFragment& fragment : row(number).fragments()) {
            if (whitespace && fragment.shaped && !fragment.range.empty())
                paint_whitespace(scene, *fragment.shaped->layout, corner + Point{fragment.x, 0}, line_height,
                                 *whitespace);
        }
    }
}

}  // namespace quorbin::tamsi::base::input
