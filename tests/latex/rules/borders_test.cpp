/*
 * Checks the table rules that restyle borders and move captions, by comparing whole LaTeX texts
 * before and after. For borders, the text is first read into a grid, which is then either
 * classified as a style or passed on with the style wanted to get an edit. For captions, a marked
 * text supplies the caret, and the command run there may or may not answer with an edit. A case
 * that yields no edit reads "nothing".
 */
#include "latex/projection/table/body.h"
#include "latex/rules/borders.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::table {
namespace {

using testing::Marked;

// In the results, the bar before the first cell is the caret as editing::outcome shows it, not a
// column rule; the bars in the column specification are real. An unreadable table gives "no grid",
// so it can't pass for one that needs no edit.
std::string bordered(std::string_view text, BorderStyle style) {
    const auto grid = projection::table::read(text);
    if (!grid)
        return "no grid";
    const auto edit = borders::set_borders(text, 0, *grid, 0, 0, style);
    return edit ? editing::outcome(std::string(text), *edit) : "nothing";
}

std::uint8_t style_of(std::string_view text) {
    const auto grid = projection::table::read(text);
    return grid ? borders::border_of(text, *grid) : 254;
}

TEST(TableBorders, StylesAreRecognised) {
    EXPECT_EQ(style_of("\\begin{tabular}{|l|c|}\n\\hline\na & b \\\\\n\\hline\n\\end{tabular}"),
              static_cast<std::uint8_t>(BorderStyle::AllBorders));
    // Column bars without any \hline fit no single style.
    EXPECT_EQ(style_of("\\begin{tabular}{|l|c|}\na & b \\\\\n\\end{tabular}"), borders::mixed);
    EXPECT_EQ(style_of("\\begin{tabular}{lc}\n\\toprule\na & b \\\\\n\\bottomrule\n\\end{tabular}"),
              static_cast<std::uint8_t>(BorderStyle::Booktabs));
    EXPECT_EQ(style_of("\\begin{tabular}{lc}\na & b \\\\\n\\end{tabular}"),
              static_cast<std::uint8_t>(BorderStyle::NoBorders));
    // Only bars between columns go; one inside a column's braces belongs to its argument and
    // stays.
    EXPECT_EQ(borders::without_bars("|p{a|b}|c"), "p{a|b}c");
}

TEST(TableBorders, EachStyleWritesItsRules) {
    const char* plain = "\\begin{tabular}{lcr}\n  a & b & c \\\\\n  d & e & f\n\\end{tabular}";
    // The last row of the input has no row end, so one is written before the closing \hline, which
    // is only valid after a finished row. New rules take the indent of the rows.
    EXPECT_EQ(
        bordered(plain, BorderStyle::AllBorders),
        "\\begin{tabular}{|l|c|r|}\n  \\hline\n  |a & b & c \\\\\n  \\hline\n  d & e & f \\\\\n  \\hline\n"
        "\\end{tabular}");
    // \midrule goes after the first row only, which counts as the header.
    EXPECT_EQ(bordered(plain, BorderStyle::Booktabs), "\\begin{tabular}{lcr}\n  \\toprule\n  |a & b & c "
                                                      "\\\\\n  \\midrule\n  d & e & f \\\\\n  \\bottomrule\n"
                                                      "\\end{tabular}");
    // The table has no rules to take away, so there is no edit.
    EXPECT_EQ(bordered(plain, BorderStyle::NoBorders), "nothing");
    // A rule on the `\begin` line goes, so that the top rule is not doubled or kept.
    EXPECT_EQ(bordered("\\begin{tabular}{|l|c|}\\hline\na & b \\\\\n\\hline\n\\end{tabular}",
                       BorderStyle::NoBorders),
              "\\begin{tabular}{l c}\n|a & b \\\\\n\\end{tabular}");
    // With a single row there is no body to set apart from a header, so no \midrule is written.
    EXPECT_EQ(
        bordered("\\begin{tabular}{lc}\\hline\na & b \\\\\n\\hline\n\\end{tabular}", BorderStyle::Booktabs),
        "\\begin{tabular}{lc}\n\\toprule\n|a & b \\\\\n\\bottomrule\n\\end{tabular}");
    // A partial rule on a row's line stays there; one on a line of its own stays on its own line.
    EXPECT_EQ(
        bordered("\\begin{tabular}{cc}\na & b \\\\ \\cline{1-1}\nc & d \\\\\n\\cline{2-2}\n\\end{tabular}",
                 BorderStyle::AllBorders),
        "\\begin{tabular}{|c|c|}\n\\hline\n|a & b \\\\ \\cline{1-1}\n\\hline\nc & d "
        "\\\\\n\\cline{2-2}\n\\hline\n"
        "\\end{tabular}");
}

TEST(TableCaption, MovesWithItsLabels) {
    struct Case {
        const char* marked;
        CaptionPlace place;
        const char* expected;
    } cases[] = {
        // The label on the line after the caption goes with it.
        {"A.\n\n\\begin{table}[h]\n\\caption{C}\n\\label{t}\n\\begin{tabular}{c}\nx|x \\\\\n\\end{tabular}\n"
         "\\end{table}\n",
         CaptionPlace::Below,
         "A.\n\n\\begin{table}[h]\n\\begin{tabular}{c}\nx|x \\\\\n\\end{tabular}\n\\caption{C}\n\\label{t}\n"
         "\\end{table}\n"},
        {"A.\n\n\\begin{table}[h]\n\\begin{tabular}{c}\nx|x \\\\\n\\end{tabular}\n\\caption{C} \\label{t}\n"
         "\\end{table}\n",
         CaptionPlace::Above,
         "A.\n\n\\begin{table}[h]\n\\caption{C} \\label{t}\n\\begin{tabular}{c}\nx|x \\\\\n\\end{tabular}\n"
         "\\end{table}\n"},
        {"A.\n\n\\begin{table}[h]\n\\begin{tabular}{c}\nx|x "
         "\\\\\n\\end{tabular}\n\\caption{C}\n\\end{table}\n",
         CaptionPlace::Below, "nothing"},
    };
    // The command gets just the caret's position, inside a cell, and has to find the caption in
    // the table environment around it. In the last case the caption is already below, so no edit
    // comes back.
    for (const auto& [marked, place, expected] : cases) {
        Marked m(marked);
        const auto outcome = command(m.projection, m.selection.start, {place});
        EXPECT_EQ(outcome.as_edit() ? editing::outcome(m.text, *outcome.as_edit()) : "nothing", expected)
            << marked;
    }
}

}  // namespace
}  // namespace quorbin::latex::rules::table
