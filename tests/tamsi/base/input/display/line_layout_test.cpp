/*
 * Checks how a line split into rows turns byte indexes into points and back, and how blanks,
 * inlays and tabs change widths. Expected positions are mostly multiples of one shaped space,
 * which works because the font is monospaced. The LineLayout tests query the layout that
 * `two_rows` builds; the others shape their own text.
 */
#include "platform/text/text_system.h"
#include "tamsi/base/input/display/line_layout.h"
#include "tamsi/base/input/display/tab_stops.h"

#include <gtest/gtest.h>

namespace quorbin::tamsi::base::input {
namespace {

const Font monospace{"Menlo"};
constexpr float font_size = 14;
constexpr float line_height = 20;

ShapedLine shaped(std::string_view text) {
    return text_system().shape_line(text, font_size, TextRun{text.size(), monospace});
}

float cell() {
    return shaped(" ").width();
}

/// "abcdefghij" and "klmnopqr" as two rows of one line, the second indented by two cells.
LineLayout two_rows(TextAlign alignment = TextAlign::Left, float available_width = 1000) {
    // 18 bytes with a break at 10 give the rows 0..10 and 10..18. `shaped` must hold one entry per
    // row, in the same order.
    LineLayout layout{.rows = WrapRows(18, {10}),
                      .wrap_indent = 2 * cell(),
                      .alignment = alignment,
                      .available_width = available_width,
                      .line_height = line_height};
    layout.shaped = {InputLine(shaped("abcdefghij")), InputLine(shaped("klmnopqr"))};
    return layout;
}

TEST(LineLayout, AnIndexAtASoftWrapShowsOnEitherRow) {
    const LineLayout layout = two_rows();
    // Index 10 is both the end of the first row and the start of the second, so the affinity has
    // to pick the row.
    EXPECT_EQ(layout.position_for_index(10), (Point{2 * cell(), line_height}));
    EXPECT_EQ(layout.position_for_index(10, Affinity::RowEnd), (Point{10 * cell(), 0}));
    EXPECT_EQ(layout.position_for_index(18), (Point{10 * cell(), line_height}));
    EXPECT_FALSE(layout.position_for_index(19));

    // The y picks the row: 5 lies in the first (0 to 20), 25 in the second. An x past the text
    // gives the row's end, and RowEnd keeps that 10 from meaning the next row's start.
    EXPECT_EQ(layout.closest_index_for_position({20 * cell(), 5}), (LineIndex{10, Affinity::RowEnd}));
    EXPECT_EQ(layout.closest_index_for_position({20 * cell(), 25}), (LineIndex{18, Affinity::RowStart}));
    EXPECT_FALSE(layout.closest_index_for_position({0, -1}));
    EXPECT_FALSE(layout.closest_index_for_position({0, 2 * line_height}));
    EXPECT_EQ(layout.closest_index_for_x(100 * cell()), 18u);
    // 3.5 cells less the indent of 2 is 1.5 cells into the row, inside its second character: 10 +
    // 1 = 11.
    EXPECT_EQ(layout.index_for_position({3.5F * cell(), 25}), 11u);
    EXPECT_FALSE(layout.index_for_position({20 * cell(), 25}));
}

TEST(LineLayout, ClicksPastTheEndCountWholeColumns) {
    const LineLayout layout = two_rows();
    const float end = layout.row_x(1) + layout.row(1).width();
    // Columns round to the nearest, with a half going up. The last case lies past the first row's
    // text but counts none, because the line ends on the second row.
    const struct {
        Point point;
        size_t columns;
    } cases[] = {
        {{end + 2.4F * cell(), 25}, 2},
        {{end + 2.5F * cell(), 25}, 3},
        {{end - cell(), 25}, 0},
        {{end + 5 * cell(), 5}, 0},
    };
    for (const auto& [point, columns] : cases)
        EXPECT_EQ(layout.columns_past_line_end(point, cell()), columns) << point.x << ", " << point.y;
    EXPECT_EQ(layout.columns_past_line_end({end + 3 * cell(), 25}, 0), 0u);
}

TEST(LineLayout, AlignedRowsNeverStartLeftOfTheirIndent) {
    const float text_width = 10 * cell();
    EXPECT_FLOAT_EQ(two_rows(TextAlign::Right, 20 * cell()).row_x(0), 20 * cell() - text_width);
    EXPECT_FLOAT_EQ(two_rows(TextAlign::Center, 20 * cell()).row_x(0), 5 * cell());
    // Centring 10 cells in 5 would start at -2.5 cells, so the row is held at 0. Likewise the next
    // row would start at 5 - 8 = -3 and is held at its indent of 2.
    EXPECT_FLOAT_EQ(two_rows(TextAlign::Center, 5 * cell()).row_x(0), 0);
    EXPECT_FLOAT_EQ(two_rows(TextAlign::Right, 5 * cell()).row_x(1), 2 * cell());
}

TEST(InputLine, BlanksAnswerByTheirHalves) {
    InputLine line(shaped("ab"));
    // Three bytes, 2..5, drawn 20 wide. There are no stops inside: an x before the middle gives 2,
    // one from the middle on gives 5, and index 4 sits at the right edge.
    line.append_blank(3, 20);
    line.append_text(shaped("cd"));
    const float blank = 2 * cell();
    EXPECT_EQ(line.closest_index_for_x(blank + 9), 2u);
    EXPECT_EQ(line.closest_index_for_x(blank + 10), 5u);
    EXPECT_FLOAT_EQ(line.x_for_index(5), blank + 20);
    EXPECT_FLOAT_EQ(line.x_for_index(4), blank + 20);
    EXPECT_FLOAT_EQ(line.x_for_index(2), blank);
    EXPECT_EQ(line.closest_index_for_x(1000), line.len());

    line.append_inlay(shaped(": int"), true);
    // Index 7, the end of the text, stays to the left of the inlay.
    EXPECT_FLOAT_EQ(line.x_for_index(7), blank + 20 + 2 * cell());
}

TEST(TabStops, ATabAlwaysReachesTheNextStop) {
    // A tab at a stop, or a hair before it, goes on to the following one: 32 gives 64, and 6399.5
    // skips 6400 for 6432. Otherwise the tab would have next to no width.
    const struct {
        double x;
        double stop;
    } cases[] = {{0, 32}, {10, 32}, {31.995, 64}, {32, 64}, {33, 64}, {6399.5, 6432}};
    for (const auto [x, stop] : cases)
        EXPECT_DOUBLE_EQ(next_tab_stop(x, 32), stop) << x;

    ShapedLine line = shaped("\t\tb");
    const float tab_width = 4 * cell();
    expand_tabs(line, tab_width);
    EXPECT_FLOAT_EQ(line.x_for_index(2), 2 * tab_width);
    EXPECT_FLOAT_EQ(line.width(), 2 * tab_width + cell());

    // A tab width of 0 leaves the shaped widths as they were.
    ShapedLine untouched = shaped("\tb");
    expand_tabs(untouched, 0);
    EXPECT_FLOAT_EQ(untouched.x_for_index(1), shaped("\t").width());
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
