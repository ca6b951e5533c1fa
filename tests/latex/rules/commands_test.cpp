#include "latex/editing/blocks.h"
#include "latex/editing/format.h"
#include "latex/editing/inline_commands.h"
#include "latex/editing/line_commands.h"
#include "latex/editing/lists.h"
#include "latex/rules/commands.h"
#include "latex/rules/cut.h"
#include "latex/rules/gap.h"
#include "rules_fixture.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::balance::commands {
namespace {

using testing::Marked;
using testing::outcome_of;

std::string bold(std::string_view marked) {
    Marked m(marked);
    return outcome_of(m.text, command(m.projection, m.selection.start, m.selection.end, CommandKind::Emphasis,
                                      [](std::string_view text, Range range) {
                                          return editing::toggle_format(text, range, "textbf");
                                      }));
}

std::string equation(std::string_view marked) {
    Marked m(marked);
    return outcome_of(
        m.text, command(m.projection, m.selection.start, m.selection.end, CommandKind::WrapBlock,
                        [](std::string_view text, Range range) { return editing::equation(text, range); }));
}

constexpr std::string_view block_text = "A figure, table or equation needs a paragraph of its own. It cannot "
                                        "go inside math, a footnote, a table cell, "
                                        "a caption, a heading, a float or LaTeX source.";

TEST(Commands, WrappersTakeWholePiecesOnly) {
    EXPECT_EQ(bold("One «two» three"), "One \\textbf{«two»} three");
    EXPECT_EQ(bold("First «para.\n\nSec»ond."),
              "Select within one paragraph: all of each command, environment or formula, or none of it.");
    EXPECT_EQ(bold("\\begin{itemize}\n\\item o«ne\n\\item tw»o\n\\end{itemize}\n"),
              "Select within one list item.");
}

TEST(Commands, BlocksOnlyWhereABlockMayGo) {
    EXPECT_EQ(equation("A $x|y$ b"), block_text);
    EXPECT_EQ(equation("See\\footnote{in |here} b"), block_text);
    EXPECT_EQ(equation("\\section{Ti|tle}\n"), block_text);
    EXPECT_EQ(equation("$$ x | y $$\n"), block_text);
    EXPECT_NE(equation("Plain te|xt here"), block_text);
}

TEST(Commands, InARoomTheCommandRunsInItsParagraph) {
    Marked m("First.\n|\nSecond.");
    const auto empty = [](std::string_view, Range range) -> Result<Edit> { return Edit::select(range); };
    EXPECT_TRUE(command(m.projection, m.selection.start, m.selection.end, CommandKind::Emphasis, empty)
                    .is_declined());
    EXPECT_EQ(lines("a\r\nbc\r\nd", {4, 5}), (std::pair<std::size_t, std::size_t>{3, 5}));
}

TEST(Commands, EditAsTheyDoOnTheWholeText) {
    // The commands read the selection's chunks and one on each side while every list and environment closes
    // in the chunk it opens in: at every place of a text of many chunks, what they make is what they make
    // on the whole text.
    const std::string text =
        "\\documentclass{book}\n\\begin{document}\nWords $x$ before.\n\n"
        "\\section{One}\\label{sec:one}\nA paragraph \\emph{with} text\nover two lines.\n"
        "\\begin{itemize}\n\\item one \u00e9\n\\item two\n\\end{itemize}\n"
        "After the list.\n\n\\begin{lemma}\\label{lem:a}\nFor all $n$:\n"
        "\\begin{enumerate}\n\\item $f_n = 0$,\n\\end{enumerate}\n\\end{lemma}\n"
        "\\begin{proof}\nBy \\ref{sec:one}, since\n\\[ x = 1 \\]\nso it holds.\n"
        "\\end{proof}\n\nLast.\r\nLines.\r\n\r\n\\end{document}\n";
    struct Run {
        std::string_view told;
        CommandKind kind;
        Result<editing::Edit> (*run)(std::string_view, Range);
    };
    const Run runs[] = {
        {"bold", CommandKind::Emphasis,
         [](std::string_view text, Range range) { return editing::toggle_format(text, range, "textbf"); }},
        {"heading", CommandKind::LineCommand,
         [](std::string_view text, Range range) -> Result<editing::Edit> {
             return editing::set_heading_level(text, range, "section");
         }},
        {"list", CommandKind::LineCommand,
         [](std::string_view text, Range range) -> Result<editing::Edit> {
             return editing::toggle_list(text, range, editing::ListKind::Enumerate);
         }},
        {"math", CommandKind::InlineWrap,
         [](std::string_view text, Range range) { return editing::inline_math(text, range); }},
        {"equation", CommandKind::WrapBlock,
         [](std::string_view text, Range range) { return editing::equation(text, range); }},
    };
    std::size_t compared = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!utf8::is_boundary(text, at))
            continue;
        const std::size_t end = utf8::floor_boundary(text, std::min(at + 4, text.size()));
        for (const Range selection : {Range::at(at), Range{at, end}}) {
            projection::Projection projection;
            projection.sync(
                1, [&] { return text; }, projection::At{selection.start}, projection::At{selection.end},
                false);
            ASSERT_TRUE(
                projection.lists_around(projection::At{selection.start}, projection::At{selection.end}));
            for (const Run& run : runs) {
                const auto made = command(projection, selection.start, selection.end, run.kind, run.run);
                const auto* edit = made.as_edit();
                if (!edit || gap::room(projection, selection))
                    continue;
                const auto whole = run.run(text, selection);
                ASSERT_TRUE(whole) << run.told << " at " << at;
                EXPECT_EQ(*edit, *whole)
                    << run.told << " at " << selection.start << "-" << selection.end << ": "
                    << text.substr(at > 12 ? at - 12 : 0, 12) << "|" << text.substr(at, 12);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 500U);
}

TEST(CutVerdict, ListItemsCellsAndMath) {
    struct Case {
        const char* marked;
        std::uint8_t mode;
        std::uint8_t verdict;
    } cases[] = {
        {"\\begin{itemize}\n\\item o«ne\n\\item tw»o\n\\end{itemize}\n", 3, cut::spans_items},
        {"\\begin{itemize}\n\\item «one» two\n\\end{itemize}\n", 3, cut::allowed},
        {"A.\n\n\\begin{tabular}{cc}\na«a & b»b \\\\\n\\end{tabular}\n", 3, cut::cuts_markup},
        {"A.\n\n\\begin{tabular}{cc}\na«a» & bb \\\\\n\\end{tabular}\n", 3, cut::allowed},
        {"Text «ends\n\n»", 3, cut::cuts_markup},
        {"A \\textbf{ab«c} d»e", 3, cut::cuts_markup},
        {"A «\\textbf{abc}» de", 3, cut::allowed},
        // Emphasis passes over text styles: the bold command sorts them out itself.
        {"A \\textbf{ab«c} d»e", 6, cut::allowed},
        {"A $\\frac{«a»}{b}$ c", 4, cut::allowed},
        {"A $\\operatorname{«a»}$ c", 4, cut::cuts_markup},
        {"A $x«$ y» z", 6, cut::cuts_markup},
    };
    for (const auto& [marked, mode, verdict] : cases) {
        Marked m(marked);
        EXPECT_EQ(cut::cut(m.projection, m.selection, mode), verdict) << marked;
    }
    EXPECT_EQ(cut::body("\\begin{quote}[x]\n  Body text\n\\end{quote}"), (Range{17, 28}));
}

}  // namespace
}  // namespace quorbin::latex::rules::balance::commands
