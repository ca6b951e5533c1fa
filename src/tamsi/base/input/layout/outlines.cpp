/*
 * Turns a byte range into rectangles in layout coordinates, then into a box or polygon paths in
 * window coordinates, which `paint` draws. Both factories start from `layout_range_corners` and
 * give up if it finds no row. A fill of one row stays a box; all else goes through `paths_around`,
 * which splits the rows at vertical gaps and has each group traced by `frame_outline_points`.
 * Frames are also padded, snapped to pixels and clamped, in that order, before they are stroked.
 */
#include "tamsi/base/input/layout/outlines.h"

#include "platform/paint/scene.h"
#include "support/function_ref.h"

#include <ranges>

namespace quorbin::tamsi::base::input {

namespace {

constexpr float frame_padding = 1;
constexpr float frame_width = 1;

/// The CR of a CR LF is part of its row, and is set as a blank.
bool ends_with_carriage_return(const InputLine& row) {
    const auto fragments = row.fragments();
    return !fragments.empty() && fragments.back().shaped && fragments.back().shaped->text().ends_with('\r');
}

/// One path for each run of `rows` that no spacer parts.
std::vector<VectorPath> paths_around(std::span<const Bounds> rows,
                                     FunctionRef<PathBuilder(std::vector<Point>)> build) {
    const auto has_gap = [](Bounds upper, Bounds lower) { return lower.top() > upper.bottom() + 0.5F; };
    std::vector<VectorPath> paths;
    while (!rows.empty()) {
        // `adjacent_find` stops at the upper row of the first gap, so one more is the size of the
        // group: with a gap below the second of three rows, 1 + 1 = 2. Without a gap it returns
        // the end, and the minimum takes back the extra one.
        const size_t count =
            std::min(size_t(std::ranges::adjacent_find(rows, has_gap) - rows.begin()) + 1, rows.size());
        if (auto path = build(frame_outline_points(rows.first(count))).build())
            paths.push_back(std::move(*path));
        rows = rows.subspan(count);
    }
    return paths;
}

}  // namespace

std::vector<Bounds> layout_range_corners(const LastLayout& layout, Range range) {
    std::vector<Bounds> rows;
    // Searching by line end also finds a line whose end is exactly where the range starts, so that
    // a range of just its line break gets a rectangle.
    auto line = std::ranges::lower_bound(layout.lines, range.start, {},
                                         [](const VisibleLine& seen) { return seen.bytes().end; });
    for (; line != layout.lines.end() && line->start < range.end && !range.empty(); ++line) {
        const LineLayout& text = line->layout;
        const Range local = range - line->start;
        const Range touched =
            Range{text.rows.row_of(local.start), text.rows.row_of(local.end) + 1}.clamped_to(
                text.shaped_rows());
        for (size_t row = touched.start; row < touched.end; ++row) {
            const Range part = local.clamped_to(text.rows[row]) - text.rows[row].start;
            // For a line of 5 bytes, a local range of 2 to 6 takes in the break and 2 to 5 does
            // not. An empty line in the range shows only through this, as its `part` is empty.
            const bool has_line_break = row + 1 == text.row_count() && local.end > text.len();
            if (part.empty() && !has_line_break)
                continue;
            XRange span = text.row(row).x_range_for_chars(part);
            // A carriage return already has its blank within the row's width, so adding a space
            // would make the break two blanks wide.
            if (has_line_break)
                span.right = text.row(row).width() +
                             (ends_with_carriage_return(text.row(row)) ? 0 : layout.space_width);
            rows.push_back({{layout.text_x + text.row_x(row) + span.left, line->top + text.row_y(row)},
                            {span.width(), layout.line_height}});
        }
    }
    return rows;
}

std::vector<Point> frame_outline_points(std::span<const Bounds> rows) {
    std::vector<Point> points;
    for (const Bounds row : rows)
        points.insert(points.end(), {row.top_right(), row.bottom_right()});
    for (const Bounds row : rows | std::views::reverse)
        points.insert(points.end(), {row.bottom_left(), row.origin});
    // Rows that share an edge give the same corner twice in succession. Two rows 50 wide and 20
    // high, one below the other, give 8 points, of which (50, 20) and (0, 20) are repeats, leaving
    // 6.
    points.erase(std::ranges::unique(points).begin(), points.end());
    return points;
}

std::optional<RangeOutline> RangeOutline::filled(const LastLayout& layout, Range range, Point origin) {
    const auto rows = layout_range_corners(layout, range);
    if (rows.empty())
        return std::nullopt;
    RangeOutline outline;
    if (rows.size() == 1)
        outline.box_ = rows.front() + origin;
    else
        outline.paths_ = paths_around(rows, [&](std::vector<Point> points) {
            return PathBuilder::fill().add_polygon(points).translate(origin);
        });
    return outline;
}

std::optional<RangeOutline> RangeOutline::framed(const LastLayout& layout, Range range, Point origin,
                                                 Bounds mask, float scale_factor) {
    auto rows = layout_range_corners(layout, range);
    if (rows.empty())
        return std::nullopt;
    // The origin goes in here, not by a later translation, because snapping needs the final window
    // positions.
    for (Bounds& row : rows)
        row = row.dilate(Edges{.right = frame_padding, .left = frame_padding}) + origin;

    RangeOutline outline;
    outline.paths_ = paths_around(rows, [&](std::vector<Point> points) {
        const float width = snap_frame_outline(points, frame_width, scale_factor);
        // Needs the snapped width, since half of it is what lies on either side of the points.
        clamp_frame_to_content_mask(points, mask, width);
        return PathBuilder::stroke(width).add_polygon(points);
    });
    return outline;
}

float snap_frame_outline(std::span<Point> points, float width, float scale_factor) {
    // Rounds to whole pixels with halves going down, and to at least one: a width of 1 at scale
    // 1.5 covers 1 pixel, at scale 2 it covers 2.
    const float pixels = std::max(std::ceil(std::abs(width * scale_factor) - 0.5F), 1.0F);
    const float center = std::fmod(pixels, 2.0F) / 2;
    const auto snap = [&](float position) {
        // With one pixel at scale 1, `center` is 0.5 and 10.2 moves to 10.5; with two at scale 2,
        // it is 0 and 10.3 moves to 10.5.
        return (center + std::round(position * scale_factor - center)) / scale_factor;
    };
    for (Point& point : points)
        point = {snap(point.x), snap(point.y)};
    return pixels / scale_factor;
}

void clamp_frame_to_content_mask(std::span<Point> points, Bounds mask, float width) {
    const Bounds inside = mask.inset(width / 2);
    for (Point& point : points)
        point.x = std::clamp(point.x, inside.left(), inside.right());
}

void RangeOutline::paint(Scene& scene, Hsla color) const {
    if (!box_.is_empty())
        scene.paint_quad({box_, color});
    for (const VectorPath& path : paths_)
        scene.paint_path(path, color);
}

}  // namespace quorbin::tamsi::base::input
