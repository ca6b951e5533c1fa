/*
 * Adds and deletes rows and columns of LaTeX tables and compares the whole source afterwards, with
 * the caret marked in it. Most cases turn a marked string into a caret offset and a projection,
 * run the command there and turn the outcome back into a string. Some column cases read a bare
 * tabular into a grid instead and name the row and cell by index. The last test enters by the Tab
 * key's step.
 */
#include "latex/projection/table/body.h"
#include "latex/rules/reshape.h"
#include "latex/rules/table.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::table {
namespace {

using testing::Marked;

std::string reshaped(std::string_view marked, Shape shape) {
    Marked m(marked);
    return testing::outcome_of(m.text, command(m.projection, m.selection.start, {shape}));
}

// A new row takes the caret in the column it was in, and copies an `\hline` that ends the caret's
// row. A deleted column leaves the caret in the cell that moves into its place: without `b`, that
// is `c`. The only row cannot be deleted.
TEST(TableReshape, RowsAndColumns) {
    struct Case {
        const char* marked;
        Shape shape;
        const char* expected;
    } cases[] = {
        {"\\begin{tabular}{cc}\n  a & b \\\\\n  c & d| \\\\\n\\end{tabular}\n", Shape::RowBelow,
         "\\begin{tabular}{cc}\n  a & b \\\\\n  c & d \\\\\n   & | \\\\\n\\end{tabular}\n"},
        {"\\begin{tabular}{cc}\na & b \\\\ \\hline\nc| & d \\\\ \\hline\n\\end{tabular}\n", Shape::RowAbove,
         "\\begin{tabular}{cc}\na & b \\\\ \\hline\n| &  \\\\ \\hline\nc & d \\\\ \\hline\n\\end{tabular}\n"},
        {"\\begin{tabular}{cc}\na & b \\\\\nc| & d \\\\\n\\end{tabular}\n", Shape::DeleteRow,
         "\\begin{tabular}{cc}\n|a & b \\\\\n\\end{tabular}\n"},
        {"\\begin{tabular}{c}\na| \\\\\n\\end{tabular}\n", Shape::DeleteRow, "nothing"},
        {"\\begin{tabular}{lcr}\na & b| & c \\\\\n\\end{tabular}\n", Shape::DeleteColumn,
         "\\begin{tabular}{lr}\na & |c \\\\\n\\end{tabular}\n"},
        {"\\begin{tabular}{cc}\n\\multicolumn{2}{c}{w|ide} \\\\\n\\end{tabular}\n", Shape::DeleteColumn,
         "This cell spans several columns. Put the caret in a cell of one column to delete that column."},
    };
    for (const auto& [marked, shape, expected] : cases)
        EXPECT_EQ(reshaped(marked, shape), expected) << marked;
}

// Under all borders each row has a rule line above and below it, and a new row too.
TEST(TableReshape, ANewRowUnderAllBordersHasItsRules) {
    const std::string rows = "\\begin{tabular}{|l|l|}\n\\hline\na & b \\\\\n\\hline\n%s\\hline\nc & d \\\\\n"
                             "\\hline\n\\end{tabular}\n";
    const auto with = [&](std::string_view between) {
        std::string text = rows;
        // The 9 characters replaced are `%s`, `\hline` and the line end (2 + 6 + 1), so an empty
        // `between` leaves one rule between the rows, not two.
        return text.replace(text.find("%s\\hline\n"), 9, between);
    };
    const std::string table = with("");
    const std::string grown = with("| &  \\\\\n\\hline\n");
    // The column spec has bars of its own, so an empty «» marks the caret here instead of `|`.
    const auto marked = [&](std::string_view before) {
        std::string text = table;
        return text.insert(text.find(before), "«»");
    };
    EXPECT_EQ(reshaped(marked(" & b"), Shape::RowBelow), grown);
    EXPECT_EQ(reshaped(marked(" & d"), Shape::RowAbove), grown);
    // Without bars the rules are the author's own: the row goes in alone.
    EXPECT_EQ(
        reshaped("\\begin{tabular}{ll}\n\\hline\na| & b \\\\\n\\hline\n\\end{tabular}\n", Shape::RowBelow),
        "\\begin{tabular}{ll}\n\\hline\na & b \\\\\n| &  \\\\\n\\hline\n\\end{tabular}\n");
}

/// The reshaped source of a tabular read on its own, with the caret in `cell` of `row`.
std::string on_grid(std::string_view text, std::size_t row, std::size_t cell, Shape shape) {
    const auto grid = projection::table::read(text);
    if (!grid)
        return "no grid";
    const auto outcome = reshape::reshape(text, 0, *grid, row, cell, shape);
    // A refusal also becomes "nothing" here, unlike in `reshaped`.
    return outcome.as_edit() ? editing::outcome(std::string(text), *outcome.as_edit()) : "nothing";
}

TEST(TableReshape, ColumnsCopyTheirNeighboursBars) {
    // Both inserts land between `l` and `c`, but the new column copies the one the caret is in:
    // `l|` when going right from `l`, `c|` when going left from `c`.
    EXPECT_EQ(on_grid("\\begin{tabular}{|l|c|}\na & b \\\\\n\\end{tabular}", 0, 0, Shape::ColumnRight),
              "\\begin{tabular}{|l|l|c|}\na & | & b \\\\\n\\end{tabular}");
    EXPECT_EQ(on_grid("\\begin{tabular}{|l|c|}\na & b \\\\\n\\end{tabular}", 0, 1, Shape::ColumnLeft),
              "\\begin{tabular}{|l|c|c|}\na & | & b \\\\\n\\end{tabular}");
    // A cell across every column grows with the table.
    EXPECT_EQ(on_grid("\\begin{tabular}{lcr}\na & b & c \\\\\n\\multicolumn{3}{c}{w} \\\\\n\\end{tabular}", 0,
                      2, Shape::ColumnRight),
              "\\begin{tabular}{lcrr}\na & b & c & | \\\\\n\\multicolumn{4}{c}{w} \\\\\n\\end{tabular}");
    // Deleting a column under a two-column cell unwraps it when its format is the remaining column's.
    EXPECT_EQ(on_grid("\\begin{tabular}{lc}\na & b \\\\\n\\multicolumn{2}{c}{X} \\\\\n\\end{tabular}", 0, 0,
                      Shape::DeleteColumn),
              "\\begin{tabular}{c}\n|b \\\\\nX \\\\\n\\end{tabular}");
    // The remaining column is `l` but the cell is set as `c`, so the wrapper stays, with a span of
    // 2 - 1 = 1; a bare X would move to the left.
    EXPECT_EQ(on_grid("\\begin{tabular}{lc}\na & b \\\\\n\\multicolumn{2}{c}{X} \\\\\n\\end{tabular}", 0, 1,
                      Shape::DeleteColumn),
              "\\begin{tabular}{l}\n|a \\\\\n\\multicolumn{1}{c}{X} \\\\\n\\end{tabular}");
}

// `\cline` counts columns, so its numbers must change with them or the rule would lie under other
// cells. In the second case column 3 goes and takes `{3-3}` with it, while `{1-1}` lies to its
// left and keeps its numbers.
TEST(TableReshape, PartialRulesFollowTheColumns) {
    // Inserting left of the first column moves the rule one column on.
    EXPECT_EQ(
        reshaped("\\begin{tabular}{ccc}\na|a & b & c \\\\ \\cline{2-3}\n\\end{tabular}\n", Shape::ColumnLeft),
        "\\begin{tabular}{cccc}\n|& aa & b & c \\\\ \\cline{3-4}\n\\end{tabular}\n");
    // A rule left empty goes; another on its line stays, and so does the line.
    EXPECT_EQ(reshaped("\\begin{tabular}{ccc}\na & b & c| \\\\\n\\cline{1-1} \\cline{3-3}\nd & e & f \\\\\n"
                       "\\end{tabular}\n",
                       Shape::DeleteColumn),
              "\\begin{tabular}{cc}\na & |b \\\\\n\\cline{1-1}\nd & e \\\\\n\\end{tabular}\n");
}

TEST(TableReshape, TabInTheLastCellAddsARow) {
    Marked m("\\begin{tabular}{cc}\na & b|b \\\\\n\\end{tabular}\n");
    // The place handed in must agree with the caret, which is in the first row's second cell; the
    // final `false` means forwards.
    const auto outcome = step(m.projection, m.projection.chunk_at(latex::projection::At{m.selection.start}),
                              {0, 0, 1}, m.selection.start, false);
    // `as_edit` gives null when there is no edit, so an ASSERT must end the test before the
    // pointer is dereferenced.
    ASSERT_NE(outcome.as_edit(), nullptr);
    EXPECT_EQ(editing::outcome(m.text, *outcome.as_edit()),
              "\\begin{tabular}{cc}\na & bb \\\\\n| &  \\\\\n\\end{tabular}\n");
}

}  // namespace
}  // namespace quorbin::latex::rules::table
