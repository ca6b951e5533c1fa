#include "latex/rules/brace.h"
#include "latex/rules/paste.h"
#include "latex/rules/special.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules {
namespace {

using editing::outcome;
using testing::Marked;

std::string escaped(std::string_view marked, std::string_view text) {
    Marked m(marked);
    return special::in_prose(m.projection, m.selection, text).value_or("as typed");
}

TEST(SpecialCharacters, EscapedWhereTheyWouldActInProse) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        {"Text |here", "50% of a_b", "50\\% of a\\_b"},
        {"Text |here", "#1 & x^2", "\\#1 \\& x\\textasciicircum{}2"},
        {"Text |here", "plain", "as typed"},
        // Already LaTeX, or a formula of its own.
        {"Text |here", "\\%", "as typed"},
        {"Text |here", "\\textbf{x_1}", "as typed"},
        {"Text |here", "$a_b$", "as typed"},
        {"Text |here", "$a_b$ and c_d", "$a_b$ and c\\_d"},
        // On an otherwise empty line a percent sign starts a comment, and the rest of it stays.
        {"Text\n|\nmore", "% note #1", "as typed"},
        {"Text\n|\nmore", "% note\n#1", "% note\n\\#1"},
        // Escaped by the backslash before the caret.
        {"Text \\|here", "%", "as typed"},
        // Places that take source, and table cells, have rules of their own.
        {"A $x|y$ formula", "_", "as typed"},
        // Except a percent sign in a formula, whose comment would hide its closing dollar and the rest.
        {"A $x|y$ formula", "%", "\\%"},
        {"A \\(x|y\\) formula", "%", "\\%"},
        // What a backslash before it begins is the formula's own source, \% already.
        {"A $x\\|y$ formula", "%", "as typed"},
        {"A $x\\\\|y$ formula", "%", "\\%"},
        {"A $x\\\\\\|y$ formula", "%", "as typed"},
        {"A \\(x\\|y\\) formula", "%", "as typed"},
        {"A $x\\|y$\r\nmore", "%", "as typed"},
        {"A $x|y$\r\nmore", "%", "\\%"},
        {"Use \\verb+a$|$b+ now", "%", "as typed"},
        {"Use \\verb|a«»b| now", "#", "as typed"},
        {"\\begin{tabular}{cc}\na & b|c \\\\\n\\end{tabular}\n", "_", "as typed"},
    };
    for (const auto& [marked, text, expected] : cases)
        EXPECT_EQ(escaped(marked, text), expected) << marked << " / " << text;
}

TEST(SpecialCharacters, WhatGoesIntoAFormulaBeingTypedIsMathSource) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        {"Text $q|", "^", "as typed"},
        {"Text $q|", "_", "as typed"},
        {"Text $q|", "&", "as typed"},
        {"Text $q|", "#", "as typed"},
        {"Text \\(q|", "^", "as typed"},
        {"Text $$q|", "_", "as typed"},
        {"\\section{Intro $q|}", "^", "as typed"},
        {"Some \\emph{wor $q|d} here", "_", "as typed"},
        {"A line $q\nand the next|", "^", "as typed"},
        // The formula closes in what is typed: the rest is prose again.
        {"Text $q|", "^2$ a_b", "^2$ a\\_b"},
        // No formula is open: a closed one, an escaped dollar, one in the paragraph before.
        {"Text $a$ and q|", "^", "\\textasciicircum{}"},
        {"Text \\$ q|", "_", "\\_"},
        {"Text $q\n\nNext |", "_", "\\_"},
        // What the chunk holds after the caret, a comment's dollar, CRLF lines.
        {"Text $q|\n\nNext $a$ here.", "^", "as typed"},
        {"A % costs $5\nthen q|", "_", "\\_"},
        {"Text $q\r\nmore|", "^", "as typed"},
        // A percent sign is the sign, also at a line's start: a comment would hide the closing dollar.
        {"Text $q|", "%", "\\%"},
        {"A line $q\n|", "%", "\\%"},
        {"Text $q|", "%x$ 5%", "\\%x$ 5\\%"},
        {"Text $q\\|", "%", "as typed"},
    };
    for (const auto& [marked, text, expected] : cases)
        EXPECT_EQ(escaped(marked, text), expected) << marked << " / " << text;
}

TEST(SpecialCharacters, ASpaceAfterAControlWordIsKept) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"We use \\LaTeX| here", "We use \\LaTeX{} | here"},
        {"We use \\LaTeX |here", "We use \\LaTeX{} |here"},
        {"Plain word| here", "nothing"},
    };
    for (const auto& [marked, expected] : cases) {
        Marked m(marked);
        const Edit typing = insert(m.selection.start, m.selection.end, " ");
        EXPECT_EQ(outcome(m.text, special::keep_space_after_control_word(m.projection, typing)), expected)
            << marked;
    }
}

TEST(Braces, PairedAfterACommandName) {
    struct Case {
        const char* source;
        std::size_t at;
        bool command;
    } cases[] = {
        {"\\textbf", 7, true},    {"\\section*", 9, true}, {"\\includegraphics[width=3cm]", 27, true},
        {"\\\\textbf", 8, false}, {"text", 4, false},      {"\\", 1, false},
    };
    for (const auto& [source, at, command] : cases)
        EXPECT_EQ(brace::after_command(source, at), command) << source;

    const Marked unknown("See \\url{|} here");
    EXPECT_EQ(outcome(unknown.text, brace::empty_argument(unknown.projection, unknown.selection.start)),
              "See \\url| here");
    const Marked prose("See {|} here");
    EXPECT_EQ(brace::empty_argument(prose.projection, prose.selection.start), std::nullopt);

    const Marked close("See \\foo{a|} here");
    EXPECT_TRUE(brace::pairs_brace(close.projection, close.selection, "}"));
    const Marked formula("See $\\frac{a|}{b}$ here");
    EXPECT_FALSE(brace::pairs_brace(formula.projection, formula.selection, "}"));
    // A verbatim text takes a closing brace as typed, alone in its chunk and inside a theorem or an item.
    for (const char* marked : {
             "Text.\n\n\\begin{verbatim}\na \\textbf{c|} d\n\\end{verbatim}\n\nMore.\n",
             "\\begin{lstlisting}\nf({x|});\n\\end{lstlisting}\n",
             "\\begin{theorem}\nBy\n\\begin{verbatim}\n\\foo{a|}\n\\end{verbatim}\n\\end{theorem}\n",
             "\\begin{itemize}\n\\item A\n\\begin{minted}{c}\nf({x|});\n\\end{minted}\n\\end{itemize}\n",
         }) {
        const Marked verbatim(marked);
        EXPECT_TRUE(brace::in_math_or_verbatim(verbatim.projection, verbatim.selection.start)) << marked;
        EXPECT_FALSE(brace::pairs_brace(verbatim.projection, verbatim.selection, "}")) << marked;
    }
    // Nor is a pair of braces there an empty argument, which Backspace takes out whole.
    const Marked verbatim("Text.\n\n\\begin{verbatim}\nab \\foo{|} cd\n\\end{verbatim}\n");
    EXPECT_EQ(brace::empty_argument(verbatim.projection, verbatim.selection.start), std::nullopt);
}

TEST(PasteText, MathSpansTiesAndLatex) {
    using paste::math_spans;
    EXPECT_EQ(math_spans("a $x_1$ b"), (std::vector<Range>{{2, 7}}));
    EXPECT_EQ(math_spans("$$x$$ and $y$"), (std::vector<Range>{{0, 5}, {10, 13}}));
    // A price is no formula; a formula before one still is.
    EXPECT_EQ(math_spans("costs $5 or $ 6"), (std::vector<Range>{}));
    EXPECT_EQ(math_spans("$x$ costs $5"), (std::vector<Range>{{0, 3}}));
    EXPECT_EQ(math_spans("\\$x$"), (std::vector<Range>{}));

    EXPECT_TRUE(paste::is_tie("Fig.~3", 4));
    EXPECT_FALSE(paste::is_tie("~3", 0));
    EXPECT_FALSE(paste::is_tie("a ~ b", 2));
    for (const char* latex : {"\\emph{x}", "x^2", "Fig.~3", "$x$"})
        EXPECT_TRUE(paste::is_latex(latex)) << latex;
    for (const char* prose : {"50% of it", "a_b", "x ^ y"})
        EXPECT_FALSE(paste::is_latex(prose)) << prose;
}

TEST(PasteText, TakesSourceInsideFormulasAndMarkup) {
    struct Case {
        const char* marked;
        bool source;
    } cases[] = {
        {"Plain te|xt", false},
        {"A $x|y$ formula", true},
        {"Use \\verb|a«»b| now", true},
        {"See \\url{http://a|b} here", true},
        {"See \\textbf{bo|ld} here", false},
        {"% a comm|ent\nText", true},
    };
    for (const auto& [marked, source] : cases) {
        Marked m(marked);
        EXPECT_EQ(paste::takes_source(m.projection, m.selection), source) << marked;
    }
}

}  // namespace
}  // namespace quorbin::latex::rules
