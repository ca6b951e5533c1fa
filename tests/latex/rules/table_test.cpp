/*
 * Wraps selections in new tables, then runs commands and keys on existing ones and compares the
 * resulting source. Wrapping needs just a text and a range, while commands and keys go through a
 * projection that finds the cell at the caret. Their outcomes become strings, where «» marks what
 * is selected afterwards and `|` a bare caret. Two text helpers are checked directly at the end.
 */
#include "../editing/marked_text.h"
#include "latex/rules/keys.h"
#include "latex/rules/table.h"
#include "rules_fixture.h"

namespace quorbin::latex::rules::table {
namespace {

using editing::expect_edits;

Result<editing::Edit> two_by_two(std::string_view text, Range selection) {
    return wrap(text, selection, 2, 2, editing::FloatEnv{});
}

// A caret on an empty line gets one more line break on each side, so blank lines still part the
// table from `a` and `b`; a selected `x` keeps just the breaks around it. `FLOAT` is a macro
// because `cell` has to join the string literals beside it.
TEST(TableWrap, PutsTheSelectionInTheFirstCell) {
#define FLOAT(cell)                                                                                         \
    "\\begin{table}[h]\n  \\centering\n  \\begin{tabular}{cc}\n    \\hline\n    " cell " &  \\\\\n     &  " \
    "\\\\\n    \\hline\n  \\end{tabular}\n  \\caption{Caption}\n  \\label{tab:}\n\\end{table}"
    expect_edits(two_by_two, {
                                 {"a\n«x»\nb", "a\n" FLOAT("«x»") "\nb"},
                                 {"a\n|\nb", "a\n\n" FLOAT("|") "\n\nb"},
                                 {"«one\ntwo»", FLOAT("«one\ntwo»")},
                             });
#undef FLOAT
}

// A blank line, even one of spaces and tabs, would end the paragraph inside the cell, `&` would
// start another cell and `\\` another row. A single line break is no obstacle, as the test above
// shows.
TEST(TableWrap, RefusesWhatNoCellCanHold) {
    expect_edits(two_by_two,
                 {
                     {"«one\n\ntwo»", "The selection does not fit in one cell of a table."},
                     {"«one\n  \t\nthree\nfour»", "The selection does not fit in one cell of a table."},
                     {"«a & b»", "The selection does not fit in one cell of a table."},
                     {"«a \\\\ b»", "The selection does not fit in one cell of a table."},
                 });
}

using testing::Marked;
using testing::outcome_of;

std::string commanded(std::string_view marked, TableCommand command) {
    Marked m(marked);
    return outcome_of(m.text, table::command(m.projection, m.selection.start, command));
}

// The role is checked first because `std::get` throws on a context that is not a cell. "no cell"
// thus means the caret was outside a table cell, and "nothing" that the key made no edit.
std::string tabbed(std::string_view marked, bool backwards, bool enter_key = false) {
    Marked m(marked);
    const auto context = keys::context(m.projection, m.selection.start);
    if (!context || !context->is<projection::leaf_role::Cell>())
        return "no cell";
    const auto& where = std::get<projection::leaf_role::Cell>(context->role);
    return outcome_of(m.text, enter_key
                                  ? enter(m.projection, context->chunk, where, m.selection.start, backwards)
                                  : step(m.projection, context->chunk, where, m.selection.start, backwards));
}

using projection::table::Align;

TEST(TableCommands, AlignAndDelete) {
    EXPECT_EQ(commanded("\\begin{tabular}{lc}\na|a & b \\\\\n\\end{tabular}\n", {Align::Center}),
              "\\begin{tabular}{cc}\na|a & b \\\\\n\\end{tabular}\n");
    // The column is centred already, so no edit is made.
    EXPECT_EQ(commanded("\\begin{tabular}{lc}\naa & b| \\\\\n\\end{tabular}\n", {Align::Center}), "nothing");
    // An alignment letter in place of `p{2cm}` would lose the width, so the column is left alone.
    EXPECT_EQ(commanded("\\begin{tabular}{p{2cm}c}\na|a & b \\\\\n\\end{tabular}\n", {Align::Center}),
              "nothing");
    EXPECT_EQ(commanded("Prose |here", {Align::Center}), "nothing");

    // The caret is in the tabular, but the float around it must go too, and just one blank line
    // may remain between the paragraphs.
    const char* floated = "Before.\n\n\\begin{table}[h]\n\\centering\n\\begin{tabular}{cc}\na|a & b \\\\\n"
                          "\\end{tabular}\n\\end{table}\n\nAfter.\n";
    EXPECT_EQ(commanded(floated, {TableCommand::DeleteTable{}}), "Before.\n\n|After.\n");
    EXPECT_EQ(commanded("Before.\n\n\\begin{tabular}{c}\na|a\n\\end{tabular}\nAfter.\n",
                        {TableCommand::DeleteTable{}}),
              "Before.\n\n|After.\n");
}

TEST(TableCommands, AlignmentState) {
    Marked left("\\begin{tabular}{lp{2cm}}\na|a & b \\\\\n\\end{tabular}\n");
    // The answer is one number: the column's `Align` value, or `set_width` or `no_cell` where no
    // alignment applies.
    EXPECT_EQ(column_align(left.projection, left.selection.start), static_cast<std::uint8_t>(Align::Left));
    Marked width("\\begin{tabular}{lp{2cm}}\naa & b| \\\\\n\\end{tabular}\n");
    EXPECT_EQ(column_align(width.projection, width.selection.start), set_width);
    Marked prose("Prose |here");
    EXPECT_EQ(column_align(prose.projection, prose.selection.start), no_cell);
}

TEST(TableKeys, TabAndEnterMoveBetweenCells) {
    const char* grid = "\\begin{tabular}{cc}\na & b|b \\\\\nc & d \\\\\n\\end{tabular}\n";
    // Tab runs on from a row's last cell to the first of the next and selects its text, so typing
    // replaces it.
    EXPECT_EQ(tabbed(grid, false), "\\begin{tabular}{cc}\na & bb \\\\\n«c» & d \\\\\n\\end{tabular}\n");
    EXPECT_EQ(tabbed(grid, true), "\\begin{tabular}{cc}\n«a» & bb \\\\\nc & d \\\\\n\\end{tabular}\n");
    EXPECT_EQ(tabbed("\\begin{tabular}{cc}\n|a & b \\\\\n\\end{tabular}\n", true),
              "\\begin{tabular}{cc}\n|a & b \\\\\n\\end{tabular}\n");
    // Enter keeps the column and changes the row, from `b` down to `d`. Backwards from a cell
    // across both columns it goes to the first one above, `a`.
    EXPECT_EQ(tabbed(grid, false, true), "\\begin{tabular}{cc}\na & bb \\\\\nc & «d» \\\\\n\\end{tabular}\n");
    EXPECT_EQ(tabbed("\\begin{tabular}{cc}\na & b \\\\\n\\multicolumn{2}{c}{w|ide} \\\\\n\\end{tabular}\n",
                     true, true),
              "\\begin{tabular}{cc}\n«a» & b \\\\\n\\multicolumn{2}{c}{wide} \\\\\n\\end{tabular}\n");
}

// Both pieces go into one edit, and the `b` between them, which no piece covers, is kept.
TEST(TableText, MergedAndLineStop) {
    const std::vector<text::Piece> pieces{{{0, 1}, "A"}, {{2, 3}, "C"}};
    EXPECT_EQ(editing::outcome("abc", text::merged("abc", pieces)), "Ab|C");
    // The stop is before the `\r`, so text put there does not split the CRLF; without a line end
    // it is the text's end.
    EXPECT_EQ(text::line_stop("ab\r\ncd", 0), 2u);
    EXPECT_EQ(text::line_stop("ab", 1), 2u);
}

}  // namespace
}  // namespace quorbin::latex::rules::table
