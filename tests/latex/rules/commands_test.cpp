#include "latex/editing/blocks.h"
#include "latex/editing/format.h"
#include "latex/rules/commands.h"
#include "latex/rules/cut.h"
#include "rules_fixture.h"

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
