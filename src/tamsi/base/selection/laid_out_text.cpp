/*
 * Finds the way between byte indexes, window positions and visual rows in a text that has been
 * laid out. The text is a list of lines, each wrapped into one or more rows, and the lookups walk
 * the lines from the top while adding up the bytes and rows passed. `find_line` picks a line and
 * `row_of` places one of its rows in the window. A wrapped line is asked for positions with a line
 * height of 1, so that its `y` is simply a row number.
 */
#include "tamsi/base/selection/laid_out_text.h"

#include "platform/element/text_element.h"
#include "platform/text/clusters.h"
#include "platform/text/wrapping.h"

namespace quorbin::tamsi::base {

namespace {

/// A line, and how much of the text comes before it.
struct LinePlace {
    const WrappedLayout* line;
    size_t start = 0;
    size_t first_row = 0;
};

/// The first line that satisfies `test`, or else the last.
LinePlace find_line(const LaidOutText& text, FunctionRef<bool(const LinePlace&)> test) {
    // The last line ends the walk before its own length is added, so `place` describes it even if
    // no line satisfies `test`.
    LinePlace place{};
    for (const WrappedLine& line : *text.lines) {
        place.line = line.layout.get();
        if (&line == &text.lines->back() || test(place))
            break;
        // The extra byte is the line feed, which belongs to no line: in "ab\ncd" the second line
        // starts at 3.
        place.start += line.len() + 1;
        place.first_row += line.row_count();
    }
    return place;
}

float row_top(const LaidOutText& text, size_t row) {
    return text.bounds.top() + text.line_height * static_cast<float>(row);
}

TextRow row_of(const LaidOutText& text, const LinePlace& place, size_t number) {
    const WrappedRow part = place.line->row(number);
    const Point origin{text.bounds.left() + align_offset(text.align, text.bounds.width(), part.width),
                       row_top(text, place.first_row + number)};
    return {*place.line, number, part, place.start, {origin, {part.width, text.line_height}}};
}

/// The lookups of a line count rows, which a unit line height turns into positions without rounding.
constexpr float unit_row = 1;

// Only the row's left edge is taken off here, which undoes the alignment. The `y` is the row's
// number, so row 2 is looked up at 2.
Point in_row(const TextRow& row, float x) {
    return {x - row.bounds.left(), static_cast<float>(row.number)};
}

// `range` counts from the start of the row's line, not of the text. A cluster that is covered only
// in part is split into its letters, and those that the range touches are kept.
void add_partial_boxes(std::vector<Bounds>& boxes, const TextRow& row, Range range) {
    const GlyphLayout& glyphs = *row.line.unwrapped;
    std::vector<Cluster> covered;
    for (const Cluster& cluster : clusters_of(glyphs, row.part)) {
        if (range.contains(cluster.bytes)) {
            covered.push_back(cluster);
        } else if (range.overlaps(cluster.bytes)) {
            std::ranges::copy_if(letters_of(glyphs, cluster), std::back_inserter(covered),
                                 [&](const Cluster& letter) { return range.overlaps(letter.bytes); });
        }
    }
    // The joining below compares neighbours only, so the pieces must stand from left to right,
    // which byte order does not give in mixed directions.
    if (glyphs.has_right_to_left)
        std::ranges::sort(covered, {}, &Cluster::left);
    for (auto first = covered.begin(); first != covered.end();) {
        auto last = first;
        // Pieces that touch share a box: 0 to 10, 10 to 20 and 35 to 40 become 0 to 20 and 35 to
        // 40.
        while (last + 1 != covered.end() && last[1].left <= last->right + fit_tolerance)
            ++last;
        boxes.push_back(Bounds::from_edges(row.window_x(first->left), row.bounds.top(),
                                           row.window_x(last->right), row.bounds.bottom()));
        first = last + 1;
    }
}

}  // namespace

LaidOutText LaidOutText::of(const TextLayout& layout) {
    return {layout.text(),
            std::make_shared<std::vector<WrappedLine>>(layout.lines().begin(), layout.lines().end()),
            layout.bounds(), layout.line_height(), layout.align()};
}

void LaidOutText::for_each_row(float top, float bottom, FunctionRef<void(const TextRow&)> visit) const {
    LinePlace place{};
    for (const WrappedLine& line : *lines) {
        place.line = line.layout.get();
        for (size_t number = 0; number < line.row_count(); ++number) {
            // Rows only go further down, so the first one below `bottom` ends the visit.
            if (row_top(*this, place.first_row + number) > bottom)
                return;
            // The next row's top serves as this one's bottom. With rows of 20 from 0, a visit from
            // 20 to 40 skips row 0, which ends at 20, and takes rows 1 and 2.
            if (row_top(*this, place.first_row + number + 1) > top)
                visit(row_of(*this, place, number));
        }
        place.start += line.len() + 1;
        place.first_row += line.row_count();
    }
}

TextRow LaidOutText::row_at(float y) const {
    // The top of a row belongs to it, whatever the division makes of the last bits.
    const auto row = saturating_cast<size_t>((y - bounds.top() + fit_tolerance) / line_height);
    // A `y` above the text saturates to row 0. One below it satisfies no line, which leaves the
    // last.
    const LinePlace place = find_line(
        *this, [row](const LinePlace& each) { return row < each.first_row + each.line->row_count(); });
    // The subtraction cannot wrap: a line is passed only if `row` lies beyond its rows. The
    // minimum brings a `y` below the text to the last row.
    return row_of(*this, place, std::min(row - place.first_row, place.line->row_count() - 1));
}

Point LaidOutText::position_for_index(size_t index, RowAffinity affinity) const {
    // An index at a line feed still belongs to the line before it: in "ab\ncd", 2 is the end of
    // the first line and 3 the start of the second.
    const LinePlace place =
        find_line(*this, [index](const LinePlace& each) { return index <= each.start + each.line->len(); });
    const Point in_line =
        *place.line->position_for_index(std::min(index - place.start, place.line->len()), unit_row, affinity);
    return row_of(*this, place, static_cast<size_t>(in_line.y)).bounds.origin + Point{in_line.x, 0};
}

IndexHit LaidOutText::index_for_position(Point position) const {
    const TextRow row = row_at(position.y);
    const IndexHit hit = row.line.index_for_position(in_row(row, position.x), unit_row);
    // `row_at` also answers for points above and below the text, where a hit must not count as
    // exact. The tolerance at the top matches the one used there.
    const bool is_on_row = position.y + fit_tolerance >= row.bounds.top() && position.y < row.bounds.bottom();
    return {std::min(row.line_start + hit.index, text.size()), hit.exact && is_on_row};
}

size_t LaidOutText::closest_index_for_position(Point position) const {
    const TextRow row = row_at(position.y);
    return std::min(row.line_start + row.line.closest_index_for_position(in_row(row, position.x), unit_row),
                    text.size());
}

std::vector<Bounds> LaidOutText::range_boxes(Range range, float top, float bottom) const {
    std::vector<Bounds> boxes;
    for_each_row(top, bottom, [&](const TextRow& row) {
        if (range.clamped_to(row.bytes()).empty())
            return;
        // A row that is wholly covered takes its full bounds, without a look at its glyphs. An
        // empty row has returned above and gets no box.
        if (range.contains(row.bytes()))
            boxes.push_back(row.bounds);
        else
            add_partial_boxes(boxes, row, range - row.line_start);
    });
    return boxes;
}

}  // namespace quorbin::tamsi::base
