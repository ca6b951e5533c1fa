#include "latex/rules/balance.h"
#include "latex/rules/table_typed.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::table::typed {
namespace {

using editing::outcome;
using testing::Marked;

#define GRID(spec, cell) "\\begin{tabular}{" spec "}\na & " cell " \\\\\n\\end{tabular}\n"

TEST(CellTyping, MathAndGroupsInCells) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        {GRID("cc", "b|"), "$", GRID("cc", "b\\(|\\)")},
        {GRID("c>{$}c<{$}", "b|"), "$", GRID("c>{$}c<{$}", "b\\$|")},
        {GRID("cc", "$x|$"), "$", GRID("cc", "$x$|")},
        // Only the braces of groups open in the formula, or blanks, before its end: the dollar closes it.
        {GRID("cc", "\\(x^{2|} \\)"), "$", GRID("cc", "\\(x^{2} \\)|")},
        {GRID("cc", "\\(x^{2|} + y\\)"), "$", GRID("cc", "\\(x^{2\\$|} + y\\)")},
        {GRID("cc", "\\(\\text{a|}\\)"), "$", GRID("cc", "\\(\\text{a\\$|}\\)")},
        {GRID("c>{$}c<{$}", "x|"), "^", GRID("c>{$}c<{$}", "x^{|}")},
        {GRID("c>{$}c<{$}", "\\text{a|}"), "^", GRID("c>{$}c<{$}", "\\text{a\\textasciicircum{}|}")},
        {GRID("cc", "b|"), "^", GRID("cc", "b\\textasciicircum{}|")},
        // A script of one character or one command ends before a script of the other kind, as without braces.
        {GRID("cc", "\\(x_{1|}\\)"), "^", GRID("cc", "\\(x_{1}^{|}\\)")},
        {GRID("cc", "\\(x^{2|}\\)"), "_", GRID("cc", "\\(x^{2}_{|}\\)")},
        {GRID("c>{$}c<{$}", "x_{\\alpha|}"), "^", GRID("c>{$}c<{$}", "x_{\\alpha}^{|}")},
        {GRID("cc", "\\(x_{12|}\\)"), "^", GRID("cc", "\\(x_{12^{|}}\\)")},
        {GRID("cc", "\\(x^{2|}\\)"), "^", GRID("cc", "\\(x^{2^{|}}\\)")},
        {GRID("cc", "\\(x_{\\{|}\\)"), "^", GRID("cc", "\\(x_{\\{^{|}}\\)")},
        // Braces typed for a script are its own, and the one that closes it steps over the space that keeps a
        // command's name apart from the brace.
        {GRID("cc", "\\(a_{|}\\)"), "{", GRID("cc", "\\(a_{|}\\)")},
        {GRID("c>{$}c<{$}", "e^{|}"), "{", GRID("c>{$}c<{$}", "e^{|}")},
        {GRID("cc", "\\(a_{b|}\\)"), "{", GRID("cc", "\\(a_{b{|}}\\)")},
        {GRID("cc", "\\(a\\_{|}\\)"), "{", GRID("cc", "\\(a\\_{{|}}\\)")},
        {GRID("cc", "\\(e^{i\\pi| }\\)"), "}", GRID("cc", "\\(e^{i\\pi}|\\)")},
        {GRID("cc", "\\(\\text{a\\pi| }\\)"), "}", GRID("cc", "\\(\\text{a\\pi}|\\)")},
        {GRID("cc", "\\(e^{i\\pi| } \\)"), "}", GRID("cc", "\\(e^{i\\pi}| \\)")},
        {GRID("cc", "\\(e^{i\\pi| x}\\)"), "}", GRID("cc", "\\(e^{i\\pi\\}| x}\\)")},
        {GRID("cc", "b|"), "{", GRID("cc", "b{|}")},
        {GRID("cc", "{b|}"), "}", GRID("cc", "{b}|")},
        {GRID("cc", "b|"), "}", GRID("cc", "b\\}|")},
        {GRID("cc", "b\\|"), "(", GRID("cc", "b\\(|\\)")},
        {GRID("cc", "b|"), "]", "nothing"},
        {GRID("cc", "b|"), "x", "nothing"},
        {"Prose |here", "$", "nothing"},
    };
    for (const auto& [marked, text, expected] : cases) {
        Marked m(marked);
        EXPECT_EQ(outcome(m.text, typed(m.projection, m.selection, text)), expected) << marked << " " << text;
    }
}

TEST(CellTyping, TextGroups) {
    EXPECT_TRUE(in_text_group("x + \\text{a"));
    EXPECT_TRUE(in_text_group("\\mbox{a "));
    // A closed text group before an open box does not hide the box.
    EXPECT_TRUE(in_text_group("\\text{a} + \\mbox{b"));
    EXPECT_FALSE(in_text_group("\\text{a} + b"));
    EXPECT_FALSE(in_text_group("a + b"));
}

#undef GRID

}  // namespace
}  // namespace quorbin::latex::rules::table::typed
