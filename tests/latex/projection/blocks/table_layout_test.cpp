/*
 * Checks the table model on tables put together by hand, without the reader. The tests cover the
 * wording of refusals, the question whether a cell is set in math, and the shifting of a table to
 * another place in the document. Positions refer to the source text, whereas row and column
 * numbers count within the grid.
 */
#include "latex/projection/table/layout.h"

#include <gtest/gtest.h>

namespace quorbin::latex::projection::table {
namespace {

TEST(TableLayout, ReasonsReadAsTheBannerSays) {
    // The arguments are the row, its cell count and the number of columns. The message is the
    // reason with "Shown as LaTeX: " before it.
    EXPECT_EQ(Unsupported::row_cells(1, 3, 2).message(), "Shown as LaTeX: row 1 has 3 cells for 2 columns");
    EXPECT_EQ(Unsupported::of(Unsupported::Kind::ColumnSpec).reason(),
              "its column specification isn't supported");
    EXPECT_EQ(Unsupported::command("hline").reason(), "\\hline isn't supported");
    EXPECT_EQ(Unsupported::command("multirow").message(),
              "Shown as LaTeX: cells merged across rows (\\multirow) aren't supported yet");
    EXPECT_EQ(Unsupported::other("it has no image").message(), "Shown as LaTeX: it has no image");
}

TEST(TableLayout, MathColumnsNeedBothDecorations) {
    EXPECT_TRUE(sets_math(">{$}c<{$}", "$", "$"));
    EXPECT_FALSE(sets_math(">{$}c", "$", "$"));
    // The dollar has to be both opened and closed about the letter, so the first column is math
    // and the third, which has just the opening one, isn't. "\ensuremath" before the letter is
    // enough by itself in the second.
    const std::string_view text = ">{$}c<{$}|>{\\ensuremath}l|>{$}r|l";
    Table table;
    table.columns = {{Local{0}, Local{9}, Local{4}, Align::Center},
                     {Local{10}, Local{25}, Local{24}, Align::Left},
                     {Local{26}, Local{31}, Local{30}, Align::Right},
                     {Local{32}, Local{33}, Local{32}, Align::Left}};
    Cell wide;
    // The merged cell brings its own plain column, which takes the place of the math column it
    // starts in.
    wide.multicolumn = Multicolumn{{}, 2, {Local{32}, Local{33}, Local{32}, Align::Left}};
    table.rows = {{{Cell{}, Cell{}, Cell{}, Cell{}}}, {{wide, Cell{}, Cell{}}}};
    EXPECT_TRUE(table.in_math_column(text, 0, 0));
    EXPECT_TRUE(table.in_math_column(text, 0, 1));
    EXPECT_FALSE(table.in_math_column(text, 0, 2));
    EXPECT_FALSE(table.in_math_column(text, 1, 0));
    // After a cell that spans two columns, the next one stands in the third.
    EXPECT_FALSE(table.in_math_column(text, 1, 1));
    // A row that doesn't exist answers false rather than failing.
    EXPECT_FALSE(table.in_math_column(text, 7, 0));
}

TEST(TableLayout, ShiftingMovesPositionsOnly) {
    Table table;
    table.span = {Local{0}, Local{40}};
    table.spec = {Local{15}, Local{17}};
    table.columns = {{Local{15}, Local{16}, Local{15}, Align::Left}};
    table.vertical_rules = {1, 0};
    Cell cell{Local{19},
              Local{22},
              {Local{20}, Local{21}},
              Local{22},
              Multicolumn{{Local{30}, Local{31}}, 1, {Local{33}, Local{34}, Local{33}, Align::Center}, 0, 1}};
    table.rows = {{{cell}, Local{22}, Local{24}, Local{24}}};
    // The first rule has no source range and the second, a partial one, has two positions to move.
    table.rules = {Rule{std::nullopt, 0, 0, 1, true},
                   Rule{Rule::Partial{{Local{25}, Local{35}}, {Local{32}, Local{35}}}, 1, 0, 1, false}};
    const auto moved = table.shifted(Local{100});
    EXPECT_EQ(moved.span, (LocalRange{Local{100}, Local{140}}));
    EXPECT_EQ(moved.columns[0].letter, Local{115});
    EXPECT_EQ(moved.rows[0].cells[0].content, (LocalRange{Local{120}, Local{121}}));
    EXPECT_EQ(moved.rows[0].cells[0].multicolumn->column.start, Local{133});
    EXPECT_EQ(moved.rows[0].end, Local{124});
    // Without a source range there is nothing to shift, so this rule stays equal. Its row and
    // column numbers aren't offsets.
    EXPECT_EQ(moved.rules[0], table.rules[0]);
    EXPECT_EQ(moved.rules[1].source->command, (LocalRange{Local{125}, Local{135}}));
    EXPECT_EQ(moved.rules[1].row, 1u);
    EXPECT_EQ(moved.vertical_rules, table.vertical_rules);
    ASSERT_EQ(moved.partial_rules().size(), 1u);
}

}  // namespace
}  // namespace quorbin::latex::projection::table
