#include "latex/rules/balance.h"
#include "latex/rules/cell.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::balance::cell {
namespace {

using editing::outcome;
using testing::Marked;

TEST(CellText, KeepsTheGridFromChangingByAccident) {
    struct Case {
        const char* before;
        const char* text;
        const char* after;
        const char* written;
        const char* separator;
    } cases[] = {
        {"a", "50% & #1", "b", "50\\% \\& \\#1", ""},
        {"a", "already \\& escaped", "", "already \\& escaped", ""},
        // A row break becomes one space, however it was spaced.
        {"", "one\\\\two", "", "one two", ""},
        {"", "one \\\\ two", "", "one two", ""},
        {"", "end\\cr", "", "end ", ""},
        // `\cr` at the end merges with the letters after it into no row break.
        {"", "x\\cr", "ab", "x\\cr", ""},
        // The backslash before the text would finish a row break.
        {"x\\", "\\y", "", " y", ""},
        {"a\\\\", "[2]", "", "{[}2]", ""},
        {"a\\\\ ", " [2]", "", " {[}2]", ""},
        {"a\\", ")", "", " )", ""},
        {"a\\", "(\\)", "", "(\\)", ""},
        {"$", "$x", "", " $x", ""},
        // Letters after a backslash must not join the text after them into a command of the grid.
        {"\\", "mul", "ticolumn", "mul", " "},
        {"\\", "mul", " ticolumn", "mul", ""},
        {"x $", "", "$", "", " "},
        {"x \\", "", "& y", "", " "},
    };
    for (const auto& [before, text, after, written, separator] : cases) {
        const auto result = in_cell_text(Around{before, after}, text);
        EXPECT_EQ(result.text, written) << before << "|" << text << "|" << after;
        EXPECT_EQ(result.separator, separator) << before << "|" << text << "|" << after;
    }
}

TEST(CellText, LettersAndGridNames) {
    EXPECT_EQ(letters("abc1d"), "abc");
    EXPECT_TRUE(joins_off_grid("h", "line more"));
    EXPECT_FALSE(joins_off_grid("h", "lines"));
}

TEST(CellText, ReplacingInACellEscapesWhatWouldSplitTheRow) {
    const char* table = "\\begin{tabular}{cc}\na & b|c \\\\\n\\end{tabular}\n";
    Marked m(table);
    EXPECT_EQ(outcome(m.text, typed(m.projection, m.selection, "x&y")),
              "\\begin{tabular}{cc}\na & bx\\&y|c \\\\\n\\end{tabular}\n");
    EXPECT_EQ(typed(m.projection, m.selection, "plain"), std::nullopt);
    EXPECT_TRUE(cell_escapable(m.projection, m.selection, "x_y"));
    EXPECT_FALSE(cell_escapable(m.projection, m.selection, "x&y"));
    EXPECT_FALSE(cell_escapable(Marked("Prose |here").projection, Marked("Prose |here").selection, "x"));
}

TEST(CellText, DeletingInACellTakesAWholeControlSymbol) {
    // Removing "x" would leave `\{`: the deletion takes the backslash too.
    Marked m("\\begin{tabular}{cc}\na & b\\«x»{c} \\\\\n\\end{tabular}\n");
    EXPECT_EQ(outcome(m.text, char_in_cell(m.projection, m.selection.start, m.selection.end)),
              "\\begin{tabular}{cc}\na & b|{c} \\\\\n\\end{tabular}\n");
    Marked plain("\\begin{tabular}{cc}\na & b«x»c \\\\\n\\end{tabular}\n");
    EXPECT_EQ(outcome(plain.text, char_in_cell(plain.projection, plain.selection.start, plain.selection.end)),
              "\\begin{tabular}{cc}\na & b|c \\\\\n\\end{tabular}\n");
}

}  // namespace
}  // namespace quorbin::latex::rules::balance::cell
