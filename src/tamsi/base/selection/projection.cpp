/*
 * Turns two window points into the bytes of text between them, and ranges of bytes back into caret
 * rectangles. Each row in reach is first reduced to the horizontal stretch that the selection
 * covers, then its letters are tested against that stretch, and the hits grow into one range. A
 * single box is tested by the same reduction. No state is kept between calls.
 */
#include "tamsi/base/selection/projection.h"

#include "platform/text/clusters.h"
#include "tamsi/base/text_boundary.h"

namespace quorbin::tamsi::base {

namespace {

using bidi::Direction;

constexpr float infinity = std::numeric_limits<float>::infinity();

/// How far past the end of its row a line feed has its centre, in line heights.
constexpr float line_feed_offset = 0.25F;

/// The stretch of a row that a selection covers.
struct RowCoverage {
    // An infinite side means that the selection runs on past that side of the row.
    float start_x = -infinity;
    float end_x = infinity;

    bool contains(float x) const { return start_x <= x && x <= end_x; }
    bool is_full() const { return start_x == -infinity && end_x == infinity; }
};

std::optional<RowCoverage> classify_row(Bounds row, SelectionEnds selection, Direction direction) {
    auto [upper, lower] = selection;
    if (lower.y < upper.y)
        std::swap(upper, lower);
    // Rows are half open. With rows at 0 to 20 and 20 to 40 and an upper point at y 20, the first
    // row is out and the second is in.
    if (row.bottom() <= upper.y || row.top() > lower.y)
        return std::nullopt;
    const bool starts_here = upper.y >= row.top();
    const bool ends_here = lower.y < row.bottom();
    // With both ends in one row their heights say nothing about reading order, so x alone decides.
    if (starts_here && ends_here)
        return RowCoverage{std::min(upper.x, lower.x), std::max(upper.x, lower.x)};
    // Such a row is read from its right edge. If the selection starts here at x 80 and runs on, it
    // covers everything up to 80, where a left-to-right row would be covered from 80 onwards.
    if (direction == Direction::RightToLeft)
        return RowCoverage{ends_here ? lower.x : -infinity, starts_here ? upper.x : infinity};
    return RowCoverage{starts_here ? upper.x : -infinity, ends_here ? lower.x : infinity};
}

Direction direction_of(const TextRow& row) {
    const GlyphLayout& line = *row.line.unwrapped;
    const auto first = line.has_right_to_left ? bidi::first_strong_direction(line.text) : std::nullopt;
    return first.value_or(Direction::LeftToRight);
}

void project_row(const TextRow& row, RowCoverage coverage, Direction direction,
                 FunctionRef<void(Range)> add) {
    const GlyphLayout& glyphs = *row.line.unwrapped;
    if (coverage.is_full()) {
        add(row.bytes());
    } else {
        for (const Cluster& cluster : clusters_of(glyphs, row.part)) {
            for (const Cluster& letter : letters_of(glyphs, cluster)) {
                if (coverage.contains(row.window_x((letter.left + letter.right) / 2)))
                    add(letter.bytes + row.line_start);
            }
        }
    }
    // A row 20 high that ends at x 100 has its line feed at 105, so a selection that ends in this
    // row must reach 105 to take it in.
    const float gap = row.bounds.height() * line_feed_offset;
    const float line_feed =
        direction == Direction::RightToLeft ? row.bounds.left() - gap : row.bounds.right() + gap;
    if (row.ends_line() && coverage.contains(line_feed))
        add(Range::sized(row.bytes().end, 1));
}

}  // namespace

std::optional<CaretPair> TextSelectionRun::unit_carets(size_t index, SelectionUnitKind kind) const {
    if (kind == SelectionUnitKind::Line && line_bounds) {
        const Size caret{0, line_bounds->height()};
        return CaretPair{{line_bounds->origin, caret}, {line_bounds->top_right(), caret}};
    }
    // Without shared line bounds, a line unit is the whole text of the run.
    const auto range =
        kind == SelectionUnitKind::Word ? word_range_at(layout.text, index) : Range{0, layout.text.size()};
    if (!range || range->empty())
        return std::nullopt;
    return carets_of(*range);
}

CaretPair TextSelectionRun::carets_of(Range range) const {
    const auto caret = [&](size_t index, RowAffinity affinity) {
        const Point top = layout.position_for_index(index, affinity);
        return line_bounds ? Bounds{{top.x, line_bounds->top()}, {0, line_bounds->height()}}
                           : Bounds{top, {0, layout.line_height}};
    };
    // An index at a wrap belongs to two rows. The start goes to the beginning of the lower one and
    // the end to the end of the upper one, so that the carets enclose the range.
    return {caret(range.start, RowAffinity::StartOfRow), caret(range.end, RowAffinity::EndOfRow)};
}

std::optional<Range> project_selection_lines(const LaidOutText& text, SelectionEnds selection,
                                             std::optional<Bounds> line_bounds) {
    std::optional<Range> selected;
    const auto add = [&](Range range) {
        // A line feed can be reported past the end of the text: in 5 bytes, 5 to 6 is clamped to
        // nothing and dropped.
        range = range.clamped_to({0, text.text.size()});
        // Hits that lie apart, as in text of mixed direction, are bridged: 2 to 4 and 8 to 9 give
        // 2 to 9.
        if (!range.empty())
            selected = range.hull(selected.value_or(range));
    };
    // With shared line bounds a row's own height does not count, so no row may be left out for its
    // position.
    const float top = line_bounds ? -infinity : std::min(selection.start.y, selection.end.y);
    const float bottom = line_bounds ? infinity : std::max(selection.start.y, selection.end.y);
    text.for_each_row(top, bottom, [&](const TextRow& row) {
        const Direction direction = text.direction ? *text.direction : direction_of(row);
        if (const auto coverage = classify_row(line_bounds.value_or(row.bounds), selection, direction))
            project_row(row, *coverage, direction, add);
    });
    return selected;
}

bool point_in_text_selection(Bounds bounds, SelectionEnds selection, Direction row_direction) {
    const auto coverage = classify_row(bounds, selection, row_direction);
    return coverage && coverage->contains(bounds.center().x);
}

}  // namespace quorbin::tamsi::base
