#include "latex/rules/balance.h"
#include "latex/rules/verb.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::balance {
namespace {

using editing::outcome;
using testing::Marked;

std::string replaced(std::string_view marked, std::string_view text) {
    Marked m(marked);
    return outcome(m.text, replace_balanced(m.projection, m.selection.start, m.selection.end, text));
}

std::string typed_over(std::string_view marked, std::string_view text) {
    Marked m(marked);
    return outcome(m.text, typed(m.projection, m.selection, text));
}

std::string copied(std::string_view marked) {
    Marked m(marked);
    return fragment(m.projection, m.selection.start, m.selection.end);
}

TEST(Balance, ReplacingKeepsTheMarkupTheSelectionCuts) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        // From inside bold to after it: the closing brace stays before the new text.
        {"A \\textbf{bo«ld} af»ter", "X", "A \\textbf{bo}X|ter"},
        // From before bold into it: the opening stays after the new text.
        {"A «be \\textbf{bo»ld} after", "X", "A X|\\textbf{ld} after"},
        // Deleting from mid-line into a list keeps its opening on a line of its own.
        {"Intro «text\n\\begin{itemize}\n\\item o»ne\n\\end{itemize}\n", "",
         "Intro |\n\\begin{itemize}\n\\item ne\n\\end{itemize}\n"},
        // From a line start the opening goes on the line after the new text, and a deletion leaves it there.
        {"«Intro text\n\\begin{itemize}\n\\item o»ne\n\\end{itemize}\n", "N",
         "N|\n\\begin{itemize}\n\\item ne\n\\end{itemize}\n"},
        {"«Intro text\n\\begin{itemize}\n\\item o»ne\n\\end{itemize}\n", "",
         "|\\begin{itemize}\n\\item ne\n\\end{itemize}\n"},
        // Into a theorem's first line: what is left of that line starts the body, on the line after the
        // opening, and not beside it where it would be the theorem's title line.
        {"Intro «text\n\\begin{lemma}[Name]\\label{l}\nLet» $x$ be.\n\\end{lemma}\n", "",
         "Intro |\n\\begin{lemma}[Name]\n $x$ be.\n\\end{lemma}\n"},
        {"Intro «text\r\n\\begin{proof}\r\nBy »\\ref{a}.\r\n\\end{proof}\r\n", "X",
         "Intro X|\r\n\\begin{proof}\r\n\\ref{a}.\r\n\\end{proof}\r\n"},
        // Markup shown as source while the selection opens it is kept all the same.
        {"A «be \\emph{it»al} after", "X", "A X|\\emph{al} after"},
        // A whole group is balanced: everything goes.
        {"A «\\textbf{bold}» after", "X", "A X| after"},
    };
    for (const auto& [marked, text, expected] : cases)
        EXPECT_EQ(replaced(marked, text), expected) << marked;
}

TEST(Balance, TypingDeclinesWhereThePlainEditKeepsTheLatexWhole) {
    EXPECT_EQ(typed_over("A «\\textbf{bold}» after", "X"), "nothing");
    EXPECT_EQ(typed_over("Plain te|xt", "X"), "nothing");
    EXPECT_EQ(typed_over("A \\textbf{bo«ld} af»ter", "X"), "A \\textbf{bo}X|ter");
    EXPECT_EQ(typed_over("See \\verb|a«»b| here", "|"), "See \\verb+a||b+ here");
}

// A selection that takes the backslash or the brace of a command shown as its source, as a drag over "\fo" of
// a footnote, keeps the command whole: taken away or typed over, it left "otnote{...}" as text. Inside the
// command's name, short of both its ends, the source is edited as such.
TEST(Balance, ASelectionThatTakesACommandsEdgeKeepsTheCommand) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        {"goes on.«\\fo»otnote{Alpha.} x", "", "goes on.|\\footnote{Alpha.} x"},
        {"goes on.«\\fo»otnote{Alpha.} x", "X", "goes on.X|\\footnote{Alpha.} x"},
        {"goes on.\\foot«note{»Alpha.} x", "X", "goes on.X|\\footnote{Alpha.} x"},
        {"See «\\re»f{d:x} b", "X", "See X|\\ref{d:x} b"},
        {"An «\\emph»{see x} c\r\n", "", "An |\\emph{see x} c\r\n"},
        {"See \\r«e»f{d:x} b", "X", "nothing"},
    };
    for (const auto& [marked, text, expected] : cases) {
        EXPECT_EQ(typed_over(marked, text), expected) << marked;
        if (std::string_view(expected) != "nothing")
            EXPECT_EQ(replaced(marked, text), expected) << marked;
    }
}

TEST(Balance, UnpairedPiecesOfASelection) {
    Marked m("A \\textbf{bo«ld} and \\textbf{it»al} end");
    const auto cuts = unpaired(m.projection, m.selection.start, m.selection.end);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].role, Unpaired::Close);
    EXPECT_EQ(cuts[0].delimiter.text, "}");
    EXPECT_EQ(cuts[1].role, Unpaired::Open);
    EXPECT_EQ(cuts[1].delimiter.text, "\\textbf{");
    EXPECT_TRUE(unpaired(m.projection, m.selection.start, m.selection.start).empty());
}

TEST(Balance, FragmentsStandAlone) {
    EXPECT_EQ(copied("A \\textbf{bo«ld} af»ter"), "\\textbf{ld} af");
    EXPECT_EQ(copied("A «be \\textbf{it»al} after"), "be \\textbf{it}");
    EXPECT_EQ(copied("A «be \\emph{it»al} after"), "be \\emph{it}");
    EXPECT_EQ(copied("Plain «text» here"), "text");
    EXPECT_EQ(copied("\\begin{tabular}{cc}\n«a & b \\\\\nc» & d\n\\end{tabular}\n"), "a\tb\nc");
    // Leaving a table from inside a `\multicolumn` cell takes the cell's command along, either way.
    EXPECT_EQ(
        copied("A.\n\n\\begin{tabular}{cc}\n\\multicolumn{2}{c}{wi«de} \\\\\n\\end{tabular}\n\nB»ye.\n"),
        "\\begin{tabular}{cc}\n\\multicolumn{2}{c}{de} \\\\\n\\end{tabular}\n\nB");
    EXPECT_EQ(
        copied("A.\n\n\\begin{tabular}{cc}\na & \\multicolumn{1}{c}{«wide} \\\\\n\\end{tabular}\n\nB»ye.\n"),
        "\\begin{tabular}{cc}\n\\multicolumn{1}{c}{wide} \\\\\n\\end{tabular}\n\nB");
    EXPECT_EQ(copied("A«.\n\n\\begin{tabular}{cc}\n\\multicolumn{2}{c}{ wi»de } \\\\\n\\end{tabular}\n"),
              ".\n\n\\begin{tabular}{cc}\n\\multicolumn{2}{c}{ wi }\n\\end{tabular}\n");
    // Out of a lemma into the prose after it, in CR LF; to the text's last line, which has no line break.
    EXPECT_EQ(copied("\\begin{lemma}\r\nLet «x.\r\n\\end{lemma}\r\nThen y» holds.\r\n"),
              "\\begin{lemma}\r\nx.\r\n\\end{lemma}\r\nThen y");
    EXPECT_EQ(copied("A.\r\n\r\n\\begin{proof}\r\nBy «this.\r\n\\end{proof}\r\nLast li»ne"),
              "\\begin{proof}\r\nthis.\r\n\\end{proof}\r\nLast li");
    EXPECT_EQ(copied("A.\n\nB \\textbf{bo«ld\nC}\n\\[ x \\]\nLast» line"),
              "\\textbf{ld\nC}\n\\[ x \\]\nLast");
    // A reference's or a citation's key, shown as its LaTeX while the caret is in it, is cut apart as a
    // group's text: its command and its brace go along with the part of the key that is copied.
    EXPECT_EQ(copied("The fi«rst and \\ref{lem:»5}."), "rst and \\ref{lem:}");
    EXPECT_EQ(copied("See \\eqref{eq:bo«und} and th»e rest."), "\\eqref{und} and th");
    EXPECT_EQ(copied("Kept \\cite[p.~2]{a«b} and \\ref{c»d} both."), "\\cite[p.~2]{b} and \\ref{c}");
    EXPECT_EQ(copied("\\begin{proof}\r\nBy \\eqref{eq:b«ound}.\r\n\\end{proof}\r\nThe ne»xt.\r\n"),
              "\\begin{proof}\r\n\\eqref{ound}.\r\n\\end{proof}\r\nThe ne");
    EXPECT_EQ(copied("Th«e \\ref{x} and \\cite{y} en»d."), "e \\ref{x} and \\cite{y} en");
}

TEST(Balance, PushDelimiterPutsEnvironmentsOnLinesOfTheirOwn) {
    const Delimiter environment{"\\end{itemize}", 0, 0, {}, true};
    std::string text = "x";
    push_delimiter(text, environment, true, "\r\n");
    EXPECT_EQ(text, "x\r\n\\end{itemize}");
    text = "x";
    push_delimiter(text, environment, false, "\n");
    EXPECT_EQ(text, "x\\end{itemize}");
    text = "x";
    push_delimiter(text, Delimiter{"}", 0, 0, {}, false}, true, "\n");
    EXPECT_EQ(text, "x}");
}

}  // namespace
}  // namespace quorbin::latex::rules::balance
