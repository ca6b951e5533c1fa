#include "latex/editing/lists.h"
#include "latex/projection/lexer.h"
#include "latex/rules/brace.h"
#include "latex/rules/gap.h"
#include "latex/rules/item.h"
#include "latex/rules/keys.h"
#include "latex/rules/quotes.h"
#include "latex/rules/selection.h"
#include "latex/rules/special.h"
#include "latex/rules/typing.h"
#include "rules_fixture.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace quorbin::latex::rules::keys {
namespace {

using editing::outcome;
using testing::Marked;

std::string entered(std::string_view marked, bool line_break = false) {
    Marked m(marked);
    return outcome(m.text, enter(m.projection, m.selection.start, m.selection.end, line_break));
}

/// `marked` with its caret where the visual editor shows it: at the caret stop it snaps to.
std::string shown_caret(std::string_view marked) {
    Marked m(marked);
    const std::size_t at = m.projection.stop(latex::projection::At{m.selection.start}, true).value();
    return outcome(m.text, Edit::select(Range::at(at)));
}

std::string deleted(std::string_view marked, bool forward = false, bool by_word = false) {
    Marked m(marked);
    return outcome(m.text, delete_at(m.projection, m.selection.start, m.selection.end, forward, by_word));
}

TEST(EnterKey, BreaksWhatTheUserSees) {
    struct Case {
        const char* marked;
        bool line_break;
        const char* expected;
    } cases[] = {
        {"One two| three", false, "One two\n\n| three"},
        {"One two| three", true, "One two\\\\\n| three"},
        // At the end of a source line the line break goes before the line's own break, and the paragraph
        // goes on after it.
        {"One two|\nthree four.\n", true, "One two\\\\\n|three four.\n"},
        {"  One two|\r\n  three four.\r\n", true, "  One two\\\\\r\n  |three four.\r\n"},
        {"One two|\n\nThree.\n", true, "One two\\\\\n|\n\nThree.\n"},
        // At the start of a source line the paragraph breaks there, also when the line above ends in markup.
        {"One x\n|two.\n", false, "One x\n\n|two.\n"},
        {"One $x$\n|two.\n", false, "One $x$\n\n|two.\n"},
        {"See \\cite{k}\r\n|two.\r\n", false, "See \\cite{k}\r\n\r\n|two.\r\n"},
        {"See \\ref{b}\n|two.\n", false, "See \\ref{b}\n\n|two.\n"},
        {"An \\emph{c}\r\n|two.\r\n", false, "An \\emph{c}\r\n\r\n|two.\r\n"},
        {"Code \\verb|d|\n«»two.\n", false, "Code \\verb|d|\n\n|two.\n"},
        {"One % note\r\n|two.\r\n", false, "One % note\r\n\r\n|two.\r\n"},
        {"One\\\\\n|two.\n", false, "One\\\\\n\n|two.\n"},
        {"\\begin{theorem}\nLet $x$\n|two.\n\\end{theorem}\n", false,
         "\\begin{theorem}\nLet $x$\n\n|two.\n\\end{theorem}\n"},
        // So in a list item whose text goes on below; at its last line the break is written at the caret.
        {"\\begin{itemize}\n\\item a|\n  b\n\\end{itemize}\n", true,
         "\\begin{itemize}\n\\item a\\\\\n  |b\n\\end{itemize}\n"},
        {"\\begin{itemize}\n\\item a|\n\\item b\n\\end{itemize}\n", true,
         "\\begin{itemize}\n\\item a\\\\\n|\n\\item b\n\\end{itemize}\n"},
        // Bold open over the line end is closed before the line break and opened again after it.
        {"A \\textbf{ab|\ncd} z", true, "A \\textbf{ab}\\\\\n\\textbf{|\ncd} z"},
        // Open inline wrappers close before the break and open again after it.
        {"A \\textbf{ab|cd} z", false, "A \\textbf{ab}\n\n\\textbf{|cd} z"},
        {"A \\textbf{|abcd} z", false, "A \n\n\\textbf{|abcd} z"},
        {"A \\textbf{abcd|} z", false, "A \\textbf{abcd}\n\n| z"},
        // Inside a citation the break goes after it.
        {"See \\cite{ke|y} here", false, "See \\cite{key}\n\n| here"},
        // In a table cell the caret goes to the cell below.
        {"\\begin{tabular}{c}\na| \\\\\nb \\\\\n\\end{tabular}\n", false,
         "\\begin{tabular}{c}\na \\\\\n«b» \\\\\n\\end{tabular}\n"},
        // In a heading the caret goes below; at the start of its title the heading moves down.
        {"\\section{Ti|tle}\nText\n", false, "\\section{Title}\n|Text\n"},
        // Below its last line when its title is wrapped over lines.
        {"\\section{Spectral| estimates\nand their limits}\\label{s}\nText\n", false,
         "\\section{Spectral estimates\nand their limits}\\label{s}\n|Text\n"},
        {"\\chapter{A long % wrapped\r\ntitle|}\r\n\r\nText\r\n", false,
         "\\chapter{A long % wrapped\r\ntitle}\r\n|\r\n\r\nText\r\n"},
        {"\\chapter{A |long % wrapped\r\ntitle}\r\n\r\nText\r\n", false,
         "\\chapter{A long % wrapped\r\ntitle}\r\n|\r\n\r\nText\r\n"},
    };
    for (const auto& [marked, line_break, expected] : cases)
        EXPECT_EQ(entered(marked, line_break), expected) << marked;
    EXPECT_EQ(entered("Para.\n\n\\section{|Title}\nText\n"), "Para.\n\n\n\n\\section{|Title}\nText\n");
    // At the end of a caption Enter leaves the float; in its middle it breaks the line.
    EXPECT_EQ(
        entered("A.\n\n\\begin{figure}\n\\includegraphics{a.png}\n\\caption{Cap|}\n\\end{figure}\n\nB.\n"),
        "A.\n\n\\begin{figure}\n\\includegraphics{a.png}\n\\caption{Cap}\n\\end{figure}\n|\n\nB.\n");
    EXPECT_EQ(
        entered("A.\n\n\\begin{figure}\n\\includegraphics{a.png}\n\\caption{Ca|p}\n\\end{figure}\n\nB.\n"),
        "A.\n\n\\begin{figure}\n\\includegraphics{a.png}\n\\caption{Ca\n|p}\n\\end{figure}\n\nB.\n");
    // Before the end of the document a line opens above it.
    EXPECT_EQ(entered("\\documentclass{article}\n\\begin{document}\nText.\n|\\end{document}\n"),
              "\\documentclass{article}\n\\begin{document}\nText.\n|\n\\end{document}\n");
}

// Enter in a statement with nothing in it yet, whose paragraph stands at the start of its `\end` line, leaves
// the caret in that paragraph on a line of its own: the break written before the `\end` put the caret on the
// `\end`, which showed the card as LaTeX.
TEST(EnterKey, InAnEmptyStatementStaysInItsParagraph) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"\\begin{theorem}\n|\\end{theorem}\n\nAfter.", "\\begin{theorem}\n|\n\\end{theorem}\n\nAfter."},
        {"\\begin{proof}\\label{p}\n|\\end{proof}\n", "\\begin{proof}\\label{p}\n|\n\\end{proof}\n"},
        {"A.\n\n  \\begin{quote}\n|  \\end{quote}\n", "A.\n\n  \\begin{quote}\n|\n  \\end{quote}\n"},
        {"\\begin{theorem}\n\\begin{proof}\n|\\end{proof}\n\\end{theorem}\n",
         "\\begin{theorem}\n\\begin{proof}\n|\n\\end{proof}\n\\end{theorem}\n"},
    };
    for (const auto& [marked, expected] : cases)
        for (const bool line_break : {false, true})
            for (const char* line_end : {"\n", "\r\n"}) {
                const std::string text = replace_all(marked, "\n", line_end);
                const std::string after = entered(text, line_break);
                ASSERT_EQ(after, replace_all(expected, "\n", line_end)) << text;
                Marked m(after);
                const auto owner = m.projection.owner(latex::projection::At{m.selection.start});
                ASSERT_TRUE(owner) << after;
                const auto& leaf = m.projection.view(owner->chunk)->leaves[owner->leaf];
                EXPECT_TRUE(leaf.is<latex::projection::leaf_role::Paragraph>()) << after;
                EXPECT_EQ(leaf.text, "") << after;
            }
    // With text in it, Enter at the end of its last line breaks the paragraph as anywhere.
    EXPECT_EQ(entered("\\begin{theorem}\nText.|\n\\end{theorem}\n"),
              "\\begin{theorem}\nText.\n\n|\n\\end{theorem}\n");
}

// A paragraph goes on over several lines of the source: where Enter meets a line break, it writes one
// paragraph break and nothing that cannot be seen, and Backspace takes back what Enter wrote.
TEST(EnterKey, AtTheSourcesLineBreaksWritesOneParagraphBreak) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        // At a line's end the next line's text starts the new paragraph, which takes the caret.
        {"Of category theory.|\nIn classical terms.\n", "Of category theory.\n\n|In classical terms.\n"},
        {"Of category theory.|\r\nIn classical terms.\r\n",
         "Of category theory.\r\n\r\n|In classical terms.\r\n"},
        {"  Of theory.|\n  In classical terms.\n", "  Of theory.\n\n  |In classical terms.\n"},
        {"A \\textbf{bold one.|\nbold two} z\n", "A \\textbf{bold one.\n}\n\\textbf{|bold two} z\n"},
        // At a line's start within a paragraph, the break goes before the line.
        {"One\n|two three.\n", "One\n\n|two three.\n"},
        // At a paragraph's start a blank line stands already: nothing is written.
        {"First.\n\n|Second.\n", "First.\n\n|Second.\n"},
        {"First.\r\n\r\n|Second.\r\n", "First.\r\n\r\n|Second.\r\n"},
        // At its end, one blank line more makes the place for a new paragraph after it.
        {"First.|\n\nSecond.\n", "First.\n|\n\nSecond.\n"},
        // Nor before a display shown as its source, where the line would open outside it.
        {"First.\r\n\r\n|$$x = 1$$\r\nNote.\r\n", "First.\r\n\r\n|$$x = 1$$\r\nNote.\r\n"},
    };
    for (const auto& [marked, expected] : cases)
        EXPECT_EQ(entered(marked), expected) << marked;

    // There a gap place takes the caret, and what is typed gets a paragraph of its own.
    {
        const std::string split = entered("First.|\n\nSecond.\n");
        Marked gap(split);
        EXPECT_EQ(gap::gap_after(gap.projection, 0), gap.selection.start);
        const auto typed_q = typed(gap.projection, gap.selection, "Q");
        ASSERT_TRUE(typed_q);
        EXPECT_EQ(outcome(gap.text, *typed_q), "First.\n\nQ|\n\nSecond.\n");
        EXPECT_EQ(Marked(deleted(split)).text, "First.\n\nSecond.\n");
    }
    // So it does after the prose that follows a heading's labels on its line.
    {
        const std::string split =
            entered("\\section{A}\\label{a} See.|\n\n\\begin{lemma}\nB.\n\\end{lemma}\n");
        EXPECT_EQ(split, "\\section{A}\\label{a} See.\n|\n\n\\begin{lemma}\nB.\n\\end{lemma}\n");
        Marked gap(split);
        const auto room = typed(gap.projection, gap.selection, "Q");
        ASSERT_TRUE(room);
        EXPECT_EQ(outcome(gap.text, *room),
                  "\\section{A}\\label{a} See.\n\nQ|\n\n\\begin{lemma}\nB.\n\\end{lemma}\n");
    }

    // Within a statement, a proof or a quotation the paragraphs share a chunk, with no gap place between
    // them: the break at the caret makes the new paragraph's line, and what is typed there is a paragraph
    // of its own, not the end of the one above.
    {
        struct Case {
            const char* marked;
            const char* expected;
        } cases[] = {
            {"\\begin{proof}\nFirst.|\n\nSecond.\n\\end{proof}\n",
             "\\begin{proof}\nFirst.\n\nQ|\n\nSecond.\n\\end{proof}\n"},
            {"\\begin{theorem}\n  First \\ref{a}|\n\n  Second.\n\\end{theorem}\n",
             "\\begin{theorem}\n  First \\ref{a}\n\n  Q|\n\n  Second.\n\\end{theorem}\n"},
            {"\\begin{quote}\nFirst.|\n\n\nSecond.\n\\end{quote}\n",
             "\\begin{quote}\nFirst.\n\nQ|\n\n\nSecond.\n\\end{quote}\n"},
            {"\\begin{theorem}\n\\begin{proof}\nFirst.|\n\nSecond.\n\\end{proof}\n\\end{theorem}\n",
             "\\begin{theorem}\n\\begin{proof}\nFirst.\n\nQ|\n\nSecond.\n\\end{proof}\n\\end{theorem}\n"},
            {"\\begin{proof}\nFirst.|\n\n\\[ x = y \\]\n\\end{proof}\n",
             "\\begin{proof}\nFirst.\n\nQ|\n\n\\[ x = y \\]\n\\end{proof}\n"},
            {"\\begin{proof}\nFirst.|\n\n\\begin{equation}\n x = y\n\\end{equation}\nLast.\n\\end{proof}\n",
             "\\begin{proof}\nFirst.\n\nQ|\n\n\\begin{equation}\n x = "
             "y\n\\end{equation}\nLast.\n\\end{proof}\n"},
            {"\\begin{proof}\nFirst.|\n\n\\begin{itemize}\n\\item One.\n\\end{itemize}\n\\end{proof}\n",
             "\\begin{proof}\nFirst.\n\nQ|\n\n\\begin{itemize}\n\\item One.\n\\end{itemize}\n\\end{proof}\n"},
        };
        for (const auto& [marked, expected] : cases)
            for (const char* line_end : {"\n", "\r\n"}) {
                const std::string text = replace_all(marked, "\n", line_end);
                Marked split(entered(text));
                // Nothing from the typing rules is the letter written at the caret.
                const Edit typed_q =
                    typed(split.projection, split.selection, "Q")
                        .value_or(Edit{"Q", split.selection, Range::at(split.selection.end + 1)});
                EXPECT_EQ(outcome(split.text, typed_q), replace_all(expected, "\n", line_end)) << text;
            }
    }

    // Enter, then Backspace where the caret is drawn, gives back the bytes: in indented lines too, where
    // the caret would otherwise stop in white space that is not shown.
    for (const char* marked : {
             "Some nonempty| an.",
             "Some nonempty |an.",
             "In classical terms|, a category.\r\n",
             "\\begin{itemize}\n  \\item One two|, three\n\\end{itemize}\n",
             "Of theory.|\nIn classical.\n",
             "Of theory.|\r\nIn classical.\r\n",
             "One\n|two three.\n",
             "A.\n\n\\begin{proof}\nEvery set.|\n\\end{proof}\n",
             "A.\r\n\r\n\\begin{proof}\r\nEvery set.|\r\n\\end{proof}\r\n",
             "First.|\n\nSecond.\n",
             "\\begin{proof}\nFirst.|\n\nSecond.\n\\end{proof}\n",
             "\\begin{proof}\r\nFirst.|\r\n\r\nSecond.\r\n\\end{proof}\r\n",
             "  Some nonempty| an.\n  Second line.\n",
             "  Some nonempty |an.\r\n  Second line.\r\n",
             "  Of theory.|\n  In classical.\n",
             "  Of theory.|\r\n  In classical.\r\n",
             "  One\r\n  |two three.\r\n",
             "  First.|\n\n  Second.\n",
             "A.\n\n\\begin{theorem}\n  Every set.|\n  Is fine.\n\\end{theorem}\n",
             "A.\n\n\\begin{theorem}\n  Every set.|\n\\end{theorem}\n",
             "A.\r\n\r\n\\begin{theorem}\r\n  Every set| is.\r\n\\end{theorem}\r\n",
             "\\begin{itemize}\n  \\item One two| three\n  \\item b\n\\end{itemize}\n",
             "\\begin{itemize}\r\n  \\item One two |three\r\n  \\item b\r\n\\end{itemize}\r\n",
             "\\begin{itemize}\n  \\item One two|\n  \\item b\n\\end{itemize}\n",
             "\\begin{itemize}\n  \\item One two|\n    three\n  \\item b\n\\end{itemize}\n",
             "\\begin{itemize}\n  \\item One two\n    |three\n  \\item b\n\\end{itemize}\n",
             // Inside formatting, which Enter closed before the break and opened again after it.
             "Then solution \\emph{of| for}. More words.\n",
             "Then solution \\emph{of |for}. More words.\r\n",
             "A \\textbf{bold \\emph{in| side} text} z\n",
             "\\begin{itemize}\n  \\item \\emph{One| two} three\n\\end{itemize}\n",
         }) {
        const std::string split = shown_caret(entered(marked));
        EXPECT_EQ(Marked(deleted(split)).text, Marked(marked).text) << marked << " split as " << split;
    }
    // The caret is never left in the indentation of a paragraph's first line, where it is not drawn.
    EXPECT_EQ(shown_caret(entered("  Of theory.|\n  In classical.\n")), "  Of theory.\n\n  |In classical.\n");
    EXPECT_EQ(shown_caret("  First.\n\n|  Second.\n"), "  First.\n\n  |Second.\n");
}

// Backspace in the empty label that Enter leaves in a description joins the new item to the one above, the
// inverse of that Enter: the label above keeps its brackets, and nothing of the items is lost. It took the
// brackets of the label above, leaving "\item Fir" and the empty "\item[]" below it.
TEST(DeleteKey, BackspaceInAnEmptyLabelJoinsTheItemAbove) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        // Enter at the end of a label, or over its end, and Backspace: the text goes back into the label.
        {"\\item[First|] the first label's text.\n\\item[Second] second.\n",
         "\\item[First|] the first label's text.\n\\item[Second] second.\n"},
        {"\\item[Fir«st»] the first label's text.\n", "\\item[Fir|] the first label's text.\n"},
        {"\\item[a] one\n\\item[{x]y}|] two\n", "\\item[a] one\n\\item[{x]y}|] two\n"},
        // Enter at the end of an item's text.
        {"\\item[a] one|\n\\item[b] two\n", "\\item[a] one|\n\\item[b] two\n"},
    };
    for (const auto& [marked, expected] : cases)
        for (const char* line_end : {"\n", "\r\n"}) {
            const auto list = [&](std::string_view items) {
                return replace_all("\\begin{description}\n" + std::string(items) + "\\end{description}\n",
                                   "\n", line_end);
            };
            const std::string split = shown_caret(entered(list(marked)));
            EXPECT_EQ(deleted(split), list(expected)) << list(marked) << " split as " << split;
        }
    // Written so, the empty label joins its item to the text of the one above, a space apart.
    const struct {
        const char* marked;
        const char* expected;
    } written[] = {
        {"\\item[a] one\n  \\item[|]two\n", "\\item[a] one| two\n"},
        {"\\item[a]\n\\item[|]\n", "\\item[a|]\n"},
        {"\\item plain\r\n\\item[|] two\r\n", "\\item plain| two\r\n"},
        // From the start of the text, where the empty term shows nothing, as from inside it.
        {"\\item[a]\r\n\\item[] |two\r\n", "\\item[a|] two\r\n"},
        {"\\item[a] one\n\\item[]  |two\n", "\\item[a] one|  two\n"},
    };
    for (const auto& [marked, expected] : written) {
        const std::string list = "\\begin{description}\n" + std::string(marked) + "\\end{description}\n";
        EXPECT_EQ(deleted(list), "\\begin{description}\n" + std::string(expected) + "\\end{description}\n")
            << list;
    }
}

// Backspace at the start of a paragraph that Enter made inside formatting joins it to the paragraph above,
// the formatting going on over both, as the same keys outside formatting do: it took the "{" of the markup
// opened again, which leaves a stray "}". A word that Enter split is joined with a line break, as outside.
TEST(DeleteKey, BackspaceJoinsParagraphsSplitInsideFormatting) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"Then solution of fo|r. More.\n", "Then solution of fo\n|r. More.\n"},
        {"Then solution \\emph{of fo|r}. More.\n", "Then solution \\emph{of fo\n|r}. More.\n"},
        {"Intro.\r\n\r\nThen \\emph{of fo|r}. More.\r\n",
         "Intro.\r\n\r\nThen \\emph{of fo\r\n|r}. More.\r\n"},
        {"A \\textbf{bold \\emph{in|side} text} z\n", "A \\textbf{bold \\emph{in\n|side} text} z\n"},
        {"\\begin{itemize}\n  \\item \\emph{One tw|o} three\n\\end{itemize}\n",
         "\\begin{itemize}\n  \\item \\emph{One tw\n  |o} three\n\\end{itemize}\n"},
    };
    for (const auto& [marked, expected] : cases) {
        const std::string split = shown_caret(entered(marked));
        EXPECT_EQ(deleted(split), expected) << marked << " split as " << split;
    }
    // Formatting that only looks the same is no formatting opened again: the paragraphs join as any two do,
    // and each keeps its own formatting; so does a paragraph opening with formatting under plain text.
    const struct {
        const char* marked;
        const char* expected;
    } apart[] = {
        {"A \\emph{b}\n\n\\textbf{|c} d\n", "A \\emph{b}\n|\\textbf{c} d\n"},
        {"Above.\r\n\r\n\\textbf{|Bold} then.\r\n", "Above.\r\n|\\textbf{Bold} then.\r\n"},
        {"Above.\n\n\\emph{\\textbf{|Both}} then.\n", "Above.\n|\\emph{\\textbf{Both}} then.\n"},
    };
    for (const auto& [marked, expected] : apart)
        EXPECT_EQ(deleted(marked), expected) << marked;
}

// Backspace at the start of an item's text joins it to the item above, its overlay specification going with
// its marker, as the editor hides them together; the caret only stepping back left the items apart.
TEST(DeleteKey, BackspaceJoinsAnItemWithAnOverlaySpecification) {
    const struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"\\begin{itemize}\n  \\item One.\n  \\item |Two.\n\\end{itemize}\n",
         "\\begin{itemize}\n  \\item One.\n  |Two.\n\\end{itemize}\n"},
        {"\\begin{itemize}\n  \\item<1-> One.\n  \\item<2-> |Two.\n\\end{itemize}\n",
         "\\begin{itemize}\n  \\item<1-> One.\n  |Two.\n\\end{itemize}\n"},
        {"\\begin{enumerate}\r\n\\item<1-> One\r\n\\item<+-> |two\r\n\\end{enumerate}\r\n",
         "\\begin{enumerate}\r\n\\item<1-> One\r\n|two\r\n\\end{enumerate}\r\n"},
    };
    for (const auto& [marked, expected] : cases)
        EXPECT_EQ(deleted(marked), expected) << marked;
}

// Backspace at the start of the text of an item that follows a list or another environment inside the item
// above joins it to that item: its marker goes, and its text stays on its line after the environment's end.
// The caret only stepped back into the environment, and the items stayed apart.
TEST(DeleteKey, BackspaceJoinsAnItemToTheOneAboveThatEndsInAnEnvironment) {
    const struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"\\begin{enumerate}\n\\item A.\n\\begin{itemize}\n\\item In.\n\\end{itemize}\n\\item "
         "|B.\n\\end{enumerate}\n",
         "\\begin{enumerate}\n\\item A.\n\\begin{itemize}\n\\item "
         "In.\n\\end{itemize}\n|B.\n\\end{enumerate}\n"},
        {"\\begin{enumerate}\r\n  \\item A.\r\n  \\begin{itemize}\r\n    \\item In.\r\n  \\end{itemize}\r\n"
         "  \\item<2->  |B.\r\n\\end{enumerate}\r\n",
         "\\begin{enumerate}\r\n  \\item A.\r\n  \\begin{itemize}\r\n    \\item In.\r\n  \\end{itemize}\r\n"
         "  |B.\r\n\\end{enumerate}\r\n"},
        {"\\begin{description}\n\\item[a] A.\n\\begin{enumerate}\n\\item In.\n\\end{enumerate}\n\n\\item "
         "|B.\n"
         "\\end{description}\n",
         "\\begin{description}\n\\item[a] A.\n\\begin{enumerate}\n\\item In.\n\\end{enumerate}\n\n|B.\n"
         "\\end{description}\n"},
        {"\\begin{itemize}\n\\item A.\n\\begin{equation}\nx\n\\end{equation}\n\\item |B.\n\\end{itemize}\n",
         "\\begin{itemize}\n\\item A.\n\\begin{equation}\nx\n\\end{equation}\n|B.\n\\end{itemize}\n"},
    };
    for (const auto& [marked, expected] : cases)
        EXPECT_EQ(deleted(marked), expected) << marked;
    // Elsewhere in such an item Backspace takes a character, as in any other.
    EXPECT_EQ(
        deleted("\\begin{itemize}\n\\item A.\n\\begin{itemize}\n\\item In.\n\\end{itemize}\n\\item B|x.\n"
                "\\end{itemize}\n"),
        "\\begin{itemize}\n\\item A.\n\\begin{itemize}\n\\item In.\n\\end{itemize}\n\\item |x.\n"
        "\\end{itemize}\n");
}

/// `marked` after the keys are pressed at its caret in the visual editor, one by one: "\n" is Enter, any
/// other character is typed. Each key reads the projection of the text that the keys before it left.
Marked typed_in(std::string_view marked, std::string_view keys) {
    Marked m(marked);
    std::string text = m.text;
    std::size_t caret = m.selection.start;
    for (const char key : keys) {
        const Marked now(text.substr(0, caret) + "|" + text.substr(caret));
        caret = now.projection.stop(latex::projection::At{caret}, true).value();
        const std::string letter(1, key);
        const Edit edit =
            key == '\n'
                ? enter(now.projection, caret, caret, false)
                : typed(now.projection, Range::at(caret), letter).value_or(insert(caret, caret, letter));
        text = after(text, edit);
        caret = edit.selection.end;
    }
    return Marked(text.substr(0, caret) + "|" + text.substr(caret));
}

// Text typed after an environment's end, on its line or below it, goes on with the item or the paragraph
// around the environment, which stays drawn. Backspace or Ctrl+Backspace at the start of that text never
// takes a piece of the end's hidden markup: the environment would turn into source, and with it everything
// after it.
TEST(DeleteKey, BackspaceAfterTypingBehindAnEnvironmentsEndKeepsItsMarkup) {
    const char* inner[] = {
        "\\begin{itemize}\n\\item In.\n\\end{itemize}", "\\begin{enumerate}\n\\item In.\n\\end{enumerate}",
        "\\begin{equation}\nx = 1\n\\end{equation}", "\\begin{tabular}{ll}\na & b\n\\end{tabular}"};
    for (const std::string eol : {"\n", "\r\n"})
        for (const std::string environment : inner) {
            const std::string shown = quorbin::replace_all(environment, "\n", eol);
            const std::string end = shown.substr(shown.rfind("\\end{"));
            for (const std::string& below : {std::string(), eol}) {
                const std::string around[] = {"\\begin{itemize}" + eol + "\\item Out." + eol + shown + "|" +
                                                  below + eol + "\\item Next." + eol + "\\end{itemize}" + eol,
                                              "Before." + eol + shown + "|" + below + eol + eol + "After." +
                                                  eol};
                for (const std::string& document : around) {
                    SCOPED_TRACE(document);
                    const Marked typed = typed_in(document, below.empty() ? "abc\nde" : "\nabc\nde");
                    const std::size_t home = typed.text.find("abc");
                    ASSERT_NE(home, std::string::npos) << typed.text;
                    const Marked at_home(typed.text.substr(0, home) + "|" + typed.text.substr(home));
                    for (const bool by_word : {false, true}) {
                        const auto edit = delete_at(at_home.projection, home, home, false, by_word);
                        const std::string after_backspace = edit ? after(typed.text, *edit) : typed.text;
                        EXPECT_TRUE(after_backspace.contains(end)) << by_word << after_backspace;
                        EXPECT_TRUE(after_backspace.contains("abc")) << by_word << after_backspace;
                        EXPECT_TRUE(projection::balanced(after_backspace)) << by_word << after_backspace;
                    }
                }
            }
        }
}

// Backspace or Ctrl+Backspace right after a display formula's closing markup keeps it, as Backspace keeps an
// inline formula's closing dollar, and steps the caret back before it: a display left open takes every
// paragraph after it.
TEST(DeleteKey, BackspaceKeepsADisplaysClosingMarkup) {
    const char* displays[] = {"\\[\nx = 1\n|\\]", "$$\nx = 1\n|$$",
                              "\\begin{equation}\nx = 1\n|\\end{equation}",
                              "\\begin{align*}\nx &= 1\n|\\end{align*}"};
    for (const std::string eol : {"\n", "\r\n"})
        for (const std::string display : displays) {
            std::string closed = quorbin::replace_all(display, "\n", eol);
            const std::size_t caret = closed.find('|');
            closed.erase(caret, 1);
            // Glued to the lines of a paragraph, or standing alone between paragraphs.
            for (const std::string& gap : {std::string(), eol}) {
                const std::string before = "Text before" + eol + gap;
                const std::string after_it = eol + gap + "text after." + eol + eol + "More." + eol;
                const std::string document = before + closed + "|" + after_it;
                SCOPED_TRACE(document);
                const std::string kept =
                    before + closed.substr(0, caret) + "|" + closed.substr(caret) + after_it;
                EXPECT_EQ(deleted(document), kept);
                EXPECT_EQ(deleted(document, false, true), kept);
            }
        }
}

// A description's term is drawn apart from its text, by the blanks after it: Backspace at the start of the
// text steps into the term, as it steps into another list's label, and keeps the blanks.
TEST(DeleteKey, BackspaceAtADescriptionsTextStepsIntoItsTerm) {
    const struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"\\begin{description}\n\\item[Term] |Text.\n\\end{description}\n",
         "\\begin{description}\n\\item[Term|] Text.\n\\end{description}\n"},
        {"\\begin{description}\r\n  \\item[a] A.\r\n  \\item[b]\t |B.\r\n\\end{description}\r\n",
         "\\begin{description}\r\n  \\item[a] A.\r\n  \\item[b|]\t B.\r\n\\end{description}\r\n"},
        {"\\begin{description}\n\\item<2->[\\textbf{x}] |B.\n\\end{description}\n",
         "\\begin{description}\n\\item<2->[\\textbf{x}|] B.\n\\end{description}\n"},
        // An empty term shows nothing: the item joins the one above.
        {"\\begin{description}\n\\item[a] A.\n\\item[] |B.\n\\end{description}\n",
         "\\begin{description}\n\\item[a] A.| B.\n\\end{description}\n"},
    };
    for (const auto& [marked, expected] : cases)
        EXPECT_EQ(deleted(marked), expected) << marked;
}

// The other side of a display's markup holds as well: Backspace right after its opening markup and Delete
// right before its closing markup, by character or by word, step the caret over the markup and take nothing;
// a word key a blank away from the markup takes the blank and stops there.
TEST(DeleteKey, TheDeleteKeysKeepADisplaysOpeningAndClosingMarkup) {
    struct Case {
        const char* marked;
        bool forward;
        bool by_word;
        const char* expected;
    } cases[] = {
        {"Text \\[|x = 1\\] after.\n", false, false, "Text |\\[x = 1\\] after.\n"},
        {"Text\n\\[|\ny = 2\n\\]\ntext.\n", false, false, "Text\n|\\[\ny = 2\n\\]\ntext.\n"},
        {"Text\n\\begin{equation}|\nz = 3\n\\end{equation}\ntext.\n", false, false,
         "Text\n|\\begin{equation}\nz = 3\n\\end{equation}\ntext.\n"},
        {"Text\n\\begin{align*}|\nz &= 3\n\\end{align*}\ntext.\n", false, true,
         "Text\n|\\begin{align*}\nz &= 3\n\\end{align*}\ntext.\n"},
        {"Text \\[x = 1|\\] after.\n", true, false, "Text \\[x = 1\\]| after.\n"},
        {"Text\n\\[\ny = 2\n|\\]\ntext.\n", true, false, "Text\n\\[\ny = 2\n\\]|\ntext.\n"},
        {"Text\n$$\ny = 2\n|$$\ntext.\n", true, false, "Text\n$$\ny = 2\n$$|\ntext.\n"},
        {"Text\n\\begin{equation}\nz = 3\n|\\end{equation}\ntext.\n", true, false,
         "Text\n\\begin{equation}\nz = 3\n\\end{equation}|\ntext.\n"},
        {"Text\n\\begin{equation}\nz = 3\n|\\end{equation}\ntext.\n", true, true,
         "Text\n\\begin{equation}\nz = 3\n\\end{equation}|\ntext.\n"},
        // A word that reaches into the markup past a blank ends at its edge.
        {"Text\n\\begin{equation} |z = 3\n\\end{equation}\ntext.\n", false, true,
         "Text\n\\begin{equation}|z = 3\n\\end{equation}\ntext.\n"},
        {"Text\n\\begin{equation}\nz = 3| \\end{equation}\ntext.\n", true, true,
         "Text\n\\begin{equation}\nz = 3|\\end{equation}\ntext.\n"},
        {"\\begin{itemize}\n\\item One.\n\\end{itemize} |and the text.\n", false, true,
         "\\begin{itemize}\n\\item One.\n\\end{itemize}|and the text.\n"},
        {"Text\n\\[ |y = 2\n\\]\ntext.\n", false, true, "Text\n\\[|y = 2\n\\]\ntext.\n"},
        {"Text\n\\[\ny = 2| \\]\ntext.\n", true, true, "Text\n\\[\ny = 2|\\]\ntext.\n"},
        {"Text\n$$ |y = 2\n$$\ntext.\n", false, true, "Text\n$$|y = 2\n$$\ntext.\n"},
        {"Text\n$$\ny = 2| $$\ntext.\n", true, true, "Text\n$$\ny = 2|$$\ntext.\n"},
        {"Text \\[ |x = 1 \\] after.\n", false, true, "Text \\[|x = 1 \\] after.\n"},
        {"Text \\[ x = 1| \\] after.\n", true, true, "Text \\[ x = 1|\\] after.\n"},
        // Inside the markup, or at a line break beside it, the keys delete as in any source.
        {"Text\n\\begin{equation}\nz = 3\n\\end{equ|ation}\ntext.\n", true, false,
         "Text\n\\begin{equation}\nz = 3\n\\end{equ|tion}\ntext.\n"},
        {"Text\n\\[\n|y = 2\n\\]\ntext.\n", false, false, "Text\n\\[|y = 2\n\\]\ntext.\n"},
        // A line break with a length after it is not a display.
        {"Text\\\\[|2pt]\nmore.\n", false, false, "Text\\\\|2pt]\nmore.\n"},
    };
    for (const std::string eol : {"\n", "\r\n"})
        for (const auto& c : cases) {
            const std::string marked = quorbin::replace_all(c.marked, "\n", eol);
            SCOPED_TRACE(marked);
            EXPECT_EQ(deleted(marked, c.forward, c.by_word), quorbin::replace_all(c.expected, "\n", eol));
        }
}

// The blanks after an environment's end on its line open it as its source, as its end does: the caret
// typed there stays there, in a theorem or proof as in the text around them, where it went to the start of
// the next line and what came after joined the word there.
TEST(CaretStops, StayAfterTheEndOfAnEnvironmentOnItsLine) {
    for (const char* marked : {
             "A.\n\\begin{align}\nx &= 1\n\\end{align} |\nSince B.\n",
             "\\begin{proof}\nA.\n\\begin{align}\nx &= 1\n\\end{align} |\nSince B.\n\\end{proof}\n",
             "\\begin{proof}\r\nA.\r\n\\[\r\nx = 1\r\n\\]  |\r\nSince B.\r\n\\end{proof}\r\n",
             "\\begin{lemma}\nA.\n\\begin{enumerate}\n\\item x\n\\end{enumerate}\t|\nB.\n\\end{lemma}\n",
             "\\begin{lemma}\nA.\n\\begin{equation}\nx\n\\end{equation} | \nB.\n\\end{lemma}\n",
         })
        EXPECT_EQ(shown_caret(marked), marked);
}

TEST(EnterKey, StartsItemsAndLeavesLists) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"\\begin{itemize}\n  \\item one| two\n\\end{itemize}\n",
         "\\begin{itemize}\n  \\item one\n  \\item | two\n\\end{itemize}\n"},
        // At the start of a line of an item's text, that line becomes the new item.
        {"\\begin{itemize}\n  \\item one\n    |two\n\\end{itemize}\n",
         "\\begin{itemize}\n  \\item one\n    \\item |two\n\\end{itemize}\n"},
        {"\\begin{description}\n\\item[a] one|\n\\end{description}\n",
         "\\begin{description}\n\\item[a] one\n\\item[|] \n\\end{description}\n"},
        // An empty last item leaves the list, and a blank line parts it from the text after it.
        {"\\begin{itemize}\n\\item one\n\\item |\n\\end{itemize}\nAfter\n",
         "\\begin{itemize}\n\\item one\n\\end{itemize}\n|\n\nAfter\n"},
        // The only item: the list goes.
        {"Before\n\n\\begin{itemize}\n\\item |\n\\end{itemize}\n", "Before\n\n|"},
        // A description's new item is left from between its label's brackets, where Enter put the caret.
        {"\\begin{description}\n\\item[a] one\n\\item[|] \n\\end{description}\nAfter\n",
         "\\begin{description}\n\\item[a] one\n\\end{description}\n|\n\nAfter\n"},
        {"\\begin{description}\r\n\\item[|] \r\n\\item[b] two\r\n\\end{description}\r\n",
         "\\begin{description}\r\n\\item[]\r\n\\item[|] \r\n\\item[b] two\r\n\\end{description}\r\n"},
        // A selection from inside a label takes its part of the label, and the break goes after the label.
        {"\\begin{description}\n\\item[Te«rm] mea»ning\n\\end{description}\n",
         "\\begin{description}\n\\item[Te]\n\\item[|] ning\n\\end{description}\n"},
        {"\\begin{description}\r\n\\item[T«er»m] text\r\n\\end{description}\r\n",
         "\\begin{description}\r\n\\item[Tm]\r\n\\item[|] text\r\n\\end{description}\r\n"},
        // Under an empty label the item's text goes on the lines below it: not an empty item.
        {"\\begin{description}\r\n\\item[]\r\n|text\r\n\\end{description}\r\n",
         "\\begin{description}\r\n\\item[]\r\n\\item[|] text\r\n\\end{description}\r\n"},
        // On a blank line after an item's text: a new item in place of the blank lines, or, before the
        // list's end, out of the list.
        {"\\begin{itemize}\n\\item one\n\n|\n\\item two\n\\end{itemize}\n",
         "\\begin{itemize}\n\\item one\n\\item |\n\\item two\n\\end{itemize}\n"},
        {"\\begin{itemize}\n\\item one\n\n|\n\\end{itemize}\nAfter\n",
         "\\begin{itemize}\n\\item one\n\\end{itemize}\n|\n\nAfter\n"},
        // Nested: a new item of the outer list.
        {"\\begin{itemize}\n\\item a\n  \\begin{itemize}\n  \\item b\n  \\item |\n  "
         "\\end{itemize}\n\\end{itemize}\n",
         "\\begin{itemize}\n\\item a\n  \\begin{itemize}\n  \\item b\n  \\end{itemize}\n  \\item "
         "|\n\\end{itemize}\n"},
        // So too in CR LF, before another item of the outer list; an empty item before others of its own list
        // stays in it.
        {"\\begin{enumerate}\r\n  \\item a\r\n    \\begin{itemize}\r\n    \\item b\r\n    \\item |\r\n"
         "    \\end{itemize}\r\n  \\item c\r\n\\end{enumerate}\r\n",
         "\\begin{enumerate}\r\n  \\item a\r\n    \\begin{itemize}\r\n    \\item b\r\n    \\end{itemize}\r\n"
         "    \\item |\r\n  \\item c\r\n\\end{enumerate}\r\n"},
        {"\\begin{enumerate}\n\\item a\n  \\begin{itemize}\n  \\item |\n  \\item b\n  "
         "\\end{itemize}\n\\end{enumerate}\n",
         "\\begin{enumerate}\n\\item a\n  \\begin{itemize}\n  \\item \n  \\item |\n  \\item b\n  "
         "\\end{itemize}\n"
         "\\end{enumerate}\n"},
    };
    for (const auto& [marked, expected] : cases)
        EXPECT_EQ(entered(marked), expected) << marked;
}

// The visual editor's Enter over a selection that cuts markup only takes the selection out, as typing over it
// would; from inside a label into its item's text the item's Enter breaks after the label.
TEST(EnterKey, OverMarkupItCutsOnlyTakesTheSelectionOut) {
    const struct {
        const char* marked;
        bool takes_out;
    } cases[] = {
        {"A \\textbf{bo«ld} af»ter", true},
        {"A «plain» text", false},
        {"\\begin{description}\n\\item[Te«rm] mea»ning\n\\end{description}\n", false},
        {"\\begin{description}\n\\item[T«er»m] text\n\\end{description}\n", false},
        // Into the next item's label the selection cuts its opening: the items are not broken apart.
        {"\\begin{description}\n\\item[A] o«ne\n\\item[Te»rm] two\n\\end{description}\n", true},
        {"\\begin{description}\n\\item[A] o«ne\n\\item[Term] t»wo\n\\end{description}\n", false},
    };
    for (const auto& [marked, takes_out] : cases) {
        Marked m(marked);
        EXPECT_EQ(enter_only_takes_out(m.projection, m.selection.start, m.selection.end), takes_out)
            << marked;
    }
}

// The text after a `%` is the comment's to the end of its line: Enter with the caret in it breaks after that
// line, and nothing of the comment becomes the document's text. In a file of CR LF lines the break written is
// one too.
TEST(EnterKey, InACommentBreaksAfterItsLine) {
    struct Case {
        const char* marked;
        bool line_break;
        const char* expected;
    } cases[] = {
        {"\\begin{itemize}\n\\item First item % bou|ndary\n\\item Second\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item First item % boundary\n\\item |\n\\item Second\n\\end{itemize}\n"},
        {"\\begin{itemize}\r\n\\item First item % bou|ndary\r\n\\end{itemize}\r\n", false,
         "\\begin{itemize}\r\n\\item First item % boundary\r\n\\item |\r\n\\end{itemize}\r\n"},
        // At the comment's end, as in it.
        {"\\begin{itemize}\n\\item First % boundary|\n\\item Second\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item First % boundary\n\\item |\n\\item Second\n\\end{itemize}\n"},
        // A comment right after `\item`, and a comment line of its own at the end of an item's text.
        {"\\begin{itemize}\n\\item % no|te\n  text\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item % note\n\\item |\n  text\n\\end{itemize}\n"},
        {"\\begin{itemize}\n\\item a\n% no|te\n\\item b\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item a\n% note\n\\item |\n\\item b\n\\end{itemize}\n"},
        // A selection that reaches into the comment takes the text before it only.
        {"\\begin{itemize}\n\\item First «item % bou»ndary\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item First % boundary\n\\item |\n\\end{itemize}\n"},
        // An item's bold text going on past the comment's line is closed and opened again after it.
        {"\\begin{itemize}\n\\item \\textbf{a % c|d\nb}\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item \\textbf{a % cd\n}\n\\item \\textbf{|\nb}\n\\end{itemize}\n"},
        // In a paragraph the next line starts the new paragraph, or a place opens after the last one.
        {"One two % no|te\nthree four.\n", false, "One two % note\n\n|three four.\n"},
        {"One two % no|te\r\nthree four.\r\n", false, "One two % note\r\n\r\n|three four.\r\n"},
        {"One % no|te\n\nTwo.\n", false, "One % note\n|\n\nTwo.\n"},
        {"A.\n\n\\begin{theorem}\nEvery set % no|te\nis fine.\n\\end{theorem}\n", false,
         "A.\n\n\\begin{theorem}\nEvery set % note\n\n|is fine.\n\\end{theorem}\n"},
        // After a heading the caret goes below, as from its title.
        {"\\section{Intro} % no|te\nText.\n", false, "\\section{Intro} % note\n|Text.\n"},
        // Shift+Enter: the line break after the comment's line.
        {"One two % no|te\nthree.\n", true, "One two % note\n\\\\\n|three.\n"},
        {"\\begin{itemize}\r\n\\item First % bou|ndary\r\n\\end{itemize}\r\n", true,
         "\\begin{itemize}\r\n\\item First % boundary\r\n\\\\|\r\n\\end{itemize}\r\n"},
        // Before the `%`, and after an escaped one, there is no comment.
        {"One two |% note\nthree.\n", false, "One two \n\n|% note\nthree.\n"},
        {"One \\% not a com|ment.\n", false, "One \\% not a com\n\n|ment.\n"},
    };
    for (const auto& [marked, line_break, expected] : cases) {
        Marked m(marked);
        const Edit edit = enter(m.projection, m.selection.start, m.selection.end, line_break);
        EXPECT_EQ(outcome(m.text, edit.with_line_ends_of(m.text)), expected) << marked;
    }
}

// A paragraph break or a blank line inside a formula stops the document compiling, and `\\` in an inline
// formula changes what it means: Enter out of an inline formula breaks after it, and in a display it writes
// the row break of an environment of rows and never a line left blank. In CR LF files as in LF ones.
TEST(EnterKey, KeepsFormulasWhole) {
    struct Case {
        const char* marked;
        bool line_break;
        const char* expected;
    } cases[] = {
        // Out of an inline formula, after it, as out of a chip.
        {"The energy $E = m|c^2$ is known.\n", false, "The energy $E = mc^2$\n\n| is known.\n"},
        {"The energy $E = m|c^2$ is known.\n", true, "The energy $E = mc^2$\\\\\n| is known.\n"},
        {"Let \\(a |+ b\\) hold.\n", false, "Let \\(a + b\\)\n\n| hold.\n"},
        {"So $a \\text{if |b} c$ here.\n", false, "So $a \\text{if b} c$\n\n| here.\n"},
        {"A $x«y»z$ b.\n", false, "A $xz$\n\n| b.\n"},
        // Where the formula ends its line, the next line starts the new paragraph.
        {"Take $x|$\nand more.\n", false, "Take $x$\n\n|and more.\n"},
        {"Take $x|$\nand more.\n", true, "Take $x$\\\\\n|and more.\n"},
        {"\\begin{itemize}\n\\item $x|y$ z\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item $xy$\n\\item | z\n\\end{itemize}\n"},
        {"Text\\footnote{See $x|$ there.} on.\n", false, "Text\\footnote{See $x$\n\n| there.} on.\n"},
        // A display of one formula: a line of the source breaks where text stays on both sides of it, and
        // nothing is written where a line would be left blank.
        {"First.\n\n\\[\n|x = 1\n\\]\n", false, "First.\n\n\\[\n|x = 1\n\\]\n"},
        {"First.\n\n\\[\n  x = 1|\n\\]\n", true, "First.\n\n\\[\n  x = 1|\n\\]\n"},
        {"First.\n\n\\[\n  x = |1\n\\]\n", false, "First.\n\n\\[\n  x = \n  |1\n\\]\n"},
        {"First.\n\n$$\n|x\n$$\n", true, "First.\n\n$$\n|x\n$$\n"},
        {"First.\n\n\\begin{equation}\nE = mc^2|\n\\end{equation}\n", false,
         "First.\n\n\\begin{equation}\nE = mc^2|\n\\end{equation}\n"},
        {"First.\n\n\\begin{al|ign}\na &= b\n\\end{align}\n", false,
         "First.\n\n\\begin{al|ign}\na &= b\n\\end{align}\n"},
        // Rows: the row break, and at a line's end the next line takes the caret, or a row of its own.
        {"\\begin{align}\n  a &= |b\n\\end{align}\n", false,
         "\\begin{align}\n  a &= \\\\\n  |b\n\\end{align}\n"},
        {"\\begin{align}\n  a &= b \\\\\n  c &= d|\n\\end{align}\n", false,
         "\\begin{align}\n  a &= b \\\\\n  c &= d\\\\\n|\\end{align}\n"},
        {"\\begin{align}\n  a &= b \\\\|\n  c &= d\n\\end{align}\n", true,
         "\\begin{align}\n  a &= b \\\\\n  | \\\\\n  c &= d\n\\end{align}\n"},
        {"\\begin{align}\n  a &= b \\\\ % first|\n  c &= d\n\\end{align}\n", false,
         "\\begin{align}\n  a &= b \\\\ % first\n  | \\\\\n  c &= d\n\\end{align}\n"},
        {"\\begin{align}\n  a &= b \\\\|\n\\end{align}\n", false,
         "\\begin{align}\n  a &= b \\\\\n|\\end{align}\n"},
        {"\\begin{align}\n  |a &= b\n\\end{align}\n", false, "\\begin{align}\n  |a &= b\n\\end{align}\n"},
        {"\\begin{gather*}\n  x|\n\\end{gather*}\n", true, "\\begin{gather*}\n  x\\\\\n|\\end{gather*}\n"},
        {"\\begin{alignat}{2}|\n  a &= b\n\\end{alignat}\n", false,
         "\\begin{alignat}{2}\n  | \\\\\n  a &= b\n\\end{alignat}\n"},
        {"\\begin{equation}\n\\begin{aligned}\n  a &= b|\n\\end{aligned}\n\\end{equation}\n", false,
         "\\begin{equation}\n\\begin{aligned}\n  a &= b\\\\\n|\\end{aligned}\n\\end{equation}\n"},
        // Inside a group or a fence a row break cannot stand; the line breaks as in a single formula.
        {"\\begin{align}\n  a &= \\frac{1|}{2}\n\\end{align}\n", false,
         "\\begin{align}\n  a &= \\frac{1\n  |}{2}\n\\end{align}\n"},
        {"\\begin{align}\n  a &= \\left( b |\\right)\n\\end{align}\n", false,
         "\\begin{align}\n  a &= \\left( b \n  |\\right)\n\\end{align}\n"},
        {"\\begin{align}\n  a &= \\text{if |b}\n\\end{align}\n", true,
         "\\begin{align}\n  a &= \\text{if \n  |b}\n\\end{align}\n"},
        // Displays in a theorem and in a list item, which show as their source with the text around them.
        {"\\begin{theorem}\nWe have\n\\[\n|x = 1\n\\]\nso.\n\\end{theorem}\n", false,
         "\\begin{theorem}\nWe have\n\\[\n|x = 1\n\\]\nso.\n\\end{theorem}\n"},
        {"\\begin{itemize}\n\\item We have\n\\begin{align}\n  a &= b|\n\\end{align}\n\\end{itemize}\n", false,
         "\\begin{itemize}\n\\item We have\n\\begin{align}\n  a &= b\\\\\n|\\end{align}\n\\end{itemize}\n"},
        // A row already ended by a row break ahead of the caret: the caret goes past it to the row after.
        {"\\begin{equation}\n  f = \\begin{cases} 1 & x > 0|\\\\ 0 & y \\end{cases}\n\\end{equation}\n",
         false,
         "\\begin{equation}\n  f = \\begin{cases} 1 & x > 0\\\\\n  |0 & y \\end{cases}\n\\end{equation}\n"},
        {"\\begin{align}\n  a &= b| \\\\[2pt] c &= d\n\\end{align}\n", false,
         "\\begin{align}\n  a &= b \\\\[2pt]\n  |c &= d\n\\end{align}\n"},
        {"\\begin{align}\n  a &= b \\notag|\n  \\\\ c &= d\n\\end{align}\n", false,
         "\\begin{align}\n  a &= b \\notag\n  \\\\\n  |c &= d\n\\end{align}\n"},
        {"\\begin{align}\n  a &= b % fi|rst\n  \\\\ c &= d\n\\end{align}\n", false,
         "\\begin{align}\n  a &= b % first\n  \\\\\n  |c &= d\n\\end{align}\n"},
        // In a comment, the rest of the comment stays in it: the row breaks before it.
        {"\\begin{align}\n  a &= b % a co|mment\n  c &= d\n\\end{align}\n", false,
         "\\begin{align}\n  a &= b\\\\ % a comment\n  |c &= d\n\\end{align}\n"},
        {"\\begin{align*}\n  a &= b % why|\n\\end{align*}\n", true,
         "\\begin{align*}\n  a &= b\\\\ % why\n|\\end{align*}\n"},
        {"\\[\n  x = 1 % a co|mment\n  + y\n\\]\n", false, "\\[\n  x = 1 % a co|mment\n  + y\n\\]\n"},
        // In an environment that shows as its source, the display is read from the source; a verbatim's text
        // holds no formula.
        {"\\begin{subequations}\n\\begin{align}\n  a &= b|\n\\end{align}\n\\end{subequations}\n", false,
         "\\begin{subequations}\n\\begin{align}\n  a &= b\\\\\n|\\end{align}\n\\end{subequations}\n"},
        {"\\begin{subequations}\n\\begin{align}\n  |a &= b\n\\end{align}\n\\end{subequations}\n", false,
         "\\begin{subequations}\n\\begin{align}\n  |a &= b\n\\end{align}\n\\end{subequations}\n"},
        {"\\begin{subequations}\n\\[\n  x = |1\n\\]\n\\end{subequations}\n", true,
         "\\begin{subequations}\n\\[\n  x = \n  |1\n\\]\n\\end{subequations}\n"},
        {"\\begin{boxed}\n\\begin{verbatim}\n\\[\n  x = 1|\n\\]\n\\end{verbatim}\n\\end{boxed}\n", false,
         "\\begin{boxed}\n\\begin{verbatim}\n\\[\n  x = 1\n  |\n\\]\n\\end{verbatim}\n\\end{boxed}\n"},
        // A shorthand of the preamble for a display's edges, whose formula shows as the text of a paragraph.
        {"\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n\\begin{document}\n"
         "Before.\n\\be\n  x = |1\n\\ee\nAfter.\n\\end{document}\n",
         false,
         "\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n\\begin{document}\n"
         "Before.\n\\be\n  x = \n  |1\n\\ee\nAfter.\n\\end{document}\n"},
        {"\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n\\begin{document}\n"
         "Before.\n\\be\n  x = 1|\n\\ee\nAfter.\n\\end{document}\n",
         false,
         "\\newcommand{\\be}{\\begin{equation}}\n\\newcommand{\\ee}{\\end{equation}}\n\\begin{document}\n"
         "Before.\n\\be\n  x = 1|\n\\ee\nAfter.\n\\end{document}\n"},
    };
    for (const auto& [marked, line_break, expected] : cases)
        for (const char* line_end : {"\n", "\r\n"}) {
            const std::string text = replace_all(marked, "\n", line_end);
            EXPECT_EQ(entered(text, line_break), replace_all(expected, "\n", line_end)) << text;
        }
}

TEST(DeleteKey, RemovesWhatTheUserSees) {
    struct Case {
        const char* marked;
        bool forward;
        const char* expected;
    } cases[] = {
        {"Plain te|xt", false, "Plain t|xt"},
        {"Plain te|xt", true, "Plain te|t"},
        // The heading becomes a paragraph.
        {"\\section{|Title}\n\nText\n", false, "|Title\n\nText\n"},
        {"\\section{|Spectral estimates\nand their limits}\\label{s}\n\nText\n", false,
         "|Spectral estimates\nand their limits\\label{s}\n\nText\n"},
        // Backspace over the hidden closing brace removes the formatting.
        {"A \\textbf{x}| b", false, "A x| b"},
        // An item's label so taken away stays the item's text, apart from its \item.
        {"\\begin{description}\n\\item[new item]| its text\n\\end{description}\n", false,
         "\\begin{description}\n\\item new item| its text\n\\end{description}\n"},
        {"\\begin{description}\r\n\\item[$x$ term]| text\r\n\\end{description}\r\n", false,
         "\\begin{description}\r\n\\item$x$ term| text\r\n\\end{description}\r\n"},
        // Two paragraphs join; a line break that ends a control word stays a space, which keeps the next
        // word out of the command's name.
        {"First.\n\n|Second.", false, "First.\n|Second."},
        {"First.\n\\par\n|Second.", false, "First.\n\\par |Second."},
        {"First.\r\n\\medskip\\noindent\r\n|Second.", false, "First.\r\n\\medskip\\noindent |Second."},
        {"First.\n\\par|\nSecond.", true, "First.\n\\par| Second."},
        {"First.\n\\par\n|$x$ is.", false, "First.\n\\par|$x$ is."},
        {"First.\n\\par\n|École.", false, "First.\n\\par |École."},
        {"On it. \\par\n|Function", false, "On it. \\par |Function"},
        {"On it. \\par |Function", false, "On it. \\par| Function"},
        {"A line \\\\par\n|break", false, "A line \\\\par|break"},
        // A line break behind a comment is not deleted.
        {"Text % note\n|More", false, "Text % note|\nMore"},
        // Onto a formula's delimiter the caret only steps; an empty formula goes.
        {"A $x$| b", false, "A $x|$ b"},
        {"A \\(\\)| b", false, "A | b"},
        // Two dollars left would open a display: the last character of a formula takes the formula with it.
        {"A $x|$ b", false, "A | b"},
        {"A $|x$ b", true, "A | b"},
        {"A $«x^2»$ b", false, "A | b"},
        {"A \\(x|\\) b", false, "A \\(|\\) b"},
        // A selection keeps the markup it cuts.
        {"A \\textbf{bo«ld} af»ter", false, "A \\textbf{bo}|ter"},
        // A chip, shown as its source while the caret touches it, goes whole from its edge or over a brace
        // of its argument; inside its key the source is edited as such.
        {"See \\ref{d:x}| b", false, "See | b"},
        {"See |\\cite{knuth} b", true, "See | b"},
        {"By \\eqref{eq:a}|, so", false, "By |, so"},
        {"See \\cite{|knuth} b", false, "See | b"},
        {"See \\ref{d:x|} b", true, "See | b"},
        {"See \\ref{d:|x} b", false, "See \\ref{d|x} b"},
        {"Text\\footnote{A \\ref{x} note.}| more", false, "Text| more"},
        {"Text\\footnote{A \\ref{x}| note.} more", false, "Text\\footnote{A | note.} more"},
        // A selection out of a chip's command or a bold's, shown as their source, takes that markup whole.
        {"See \\re«f{d:x} b» c", false, "See | c"},
        {"A \\text«bf{bold} af»ter", false, "A |ter"},
        {"A «b \\text»bf{bold} after", false, "A |\\textbf{bold} after"},
        {"A \\text«bf{bold} x.\r\n\r\nNext» y.\r\n", false, "A | y.\r\n"},
        {"See \\re«f{a} and \\re»f{b} c", false, "See |\\ref{b} c"},
        // Formatting shown as its source while the caret touches it goes from over its closing brace, or
        // from before its command, and keeps its text, as the formatting shown as its marks does.
        {"An \\emph{see x}| chip.", false, "An see x| chip."},
        {"An \\emph{see x}|\r\n\r\nNext.\r\n", false, "An see x|\r\n\r\nNext.\r\n"},
        {"An \\underline{ab}|", false, "An ab|"},
        {"An \\emph{}| c", false, "An | c"},
        {"An \\emph{see \\ref{a}}| chip.", false, "An see \\ref{a}| chip."},
        {"An \\href{u}{ab}| c", false, "An ab| c"},
        // A URL's address stays as text that prints it.
        {"See \\url{a_b%c}| d", false, "See a\\_b\\%c| d"},
        {"See |\\url{a_b#c} d", true, "See |a\\_b\\#c d"},
        {"An \\emph{a \\underline{b}}| c", false, "An a \\underline{b}| c"},
        {"An \\emph{a \\underline{b}|} c", false, "An \\emph{a b|} c"},
        {"An |\\emph{see x} c", true, "An |see x c"},
        {"An \\emph{see x|} c", false, "An \\emph{see |} c"},
    };
    for (const auto& [marked, forward, expected] : cases)
        EXPECT_EQ(deleted(marked, forward), expected) << marked;
    EXPECT_EQ(deleted("Two words| here", false, true), "Two | here");
    EXPECT_EQ(deleted("Two |words here", true, true), "Two | here");
    EXPECT_EQ(deleted("A $xy|$ b", false, true), "A | b");
}

// Backspace after a formula just typed takes it back key by key, and the markup stays balanced at every step:
// a lone dollar would turn the rest of the paragraph into a formula.
TEST(DeleteKey, BackspacesTakeBackATypedFormula) {
    for (const char* line_end : {"\n", "\r\n"}) {
        const std::string after = replace_all("| more $y$ and\n\nNext.\n", "\n", line_end);
        std::string text = "Words $x^2$" + after;
        for (int key = 0; key < 5; ++key) {
            text = deleted(text);
            EXPECT_EQ(std::ranges::count(text, '$') % 2, 0) << text;
        }
        EXPECT_EQ(text, "Words" + after);
    }
}

// A dollar typed beside a formula pairs with the next one's opening dollar and turns the rest of the
// paragraph inside out; Backspace takes it away again, as it takes any dollar that no other pairs with, where
// it steps over one that pairs: the formulas of a paragraph whose dollars all pair stay whole.
TEST(DeleteKey, BackspaceTakesADollarThatNoOtherPairsWith) {
    const char* typed_and_taken_back[] = {
        "A $x$| regular $y$ more.",
        "A $x$| regular text.\n\nNext $z$.\n",
        "A $x$|\r\nregular $y$\r\nmore $z$.\r\n",
        "A | b $y$ c.",
        "$f$$g$ and $x$| then $y$.",
        "\\begin{itemize}\n\\item $x$| regular $y$\n\\item $z$ ok\n\\end{itemize}\n",
        "A \\textbf{$x$| bold $y$} b.",
        "It costs \\$5 and $x$| then $y$.",
    };
    for (const char* marked : typed_and_taken_back) {
        const Marked typed = typed_in(marked, "$");
        ASSERT_EQ(typed.text.size(), Marked(marked).text.size() + 1) << marked;
        EXPECT_EQ(deleted(outcome(typed.text, Edit::select(typed.selection))), marked);
    }
    struct Case {
        const char* marked;
        bool forward;
        const char* expected;
    } cases[] = {
        {"A $x$|$ regular $y$ more.", true, "A $x$| regular $y$ more."},
        // Dollars that pair keep their formulas: the caret steps out of the one it stands at.
        {"A $f$$|g$ b", false, "A $f$|$g$ b"},
        {"A $|x$ b", false, "A |$x$ b"},
        {"It costs \\$5 and $|x$ b", false, "It costs \\$5 and |$x$ b"},
    };
    for (const auto& [marked, forward, expected] : cases)
        EXPECT_EQ(deleted(marked, forward), expected) << marked;
}

// A paragraph is shown as one, however many source lines it has: deleting whole lines of it must not leave
// the empty line that TeX reads as a paragraph break.
TEST(DeleteKey, WholeLinesOfAParagraphLeaveNoParagraphBreak) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"One line.\r\n«Two $x$ lines.»\r\nThree.\r\n", "One line. |\r\nThree.\r\n"},
        {"One.\n«Two.\nThree.»\nFour.\n", "One. |\nFour.\n"},
        {"\\begin{proof}\nFirst.\n«Second.»\nBy \\ref{a}.\n\\end{proof}\n",
         "\\begin{proof}\nFirst. |\nBy \\ref{a}.\n\\end{proof}\n"},
        {"\\begin{itemize}\n\\item One\n«two»\nthree\n\\end{itemize}\n",
         "\\begin{itemize}\n\\item One |\nthree\n\\end{itemize}\n"},
        // At the paragraph's first or last line, the break there goes.
        {"One.\n\n«Two.»\nThree.\n", "One.\n\n|Three.\n"},
        {"One.\n«Two.»\n\nNext.\n", "One.|\n\nNext.\n"},
        {"\\begin{lemma}\nA.\n«B.»\n\\end{lemma}\n", "\\begin{lemma}\nA.|\n\\end{lemma}\n"},
        {"\\begin{lemma}\n«A.»\n\\end{lemma}\n", "\\begin{lemma}\n|\\end{lemma}\n"},
        // So do all the words on a statement's `\begin` line, with the blanks left there; part of them stays.
        {"\\begin{theorem} «Every chain»\r\n\\end{theorem}\r\n", "\\begin{theorem}\r\n|\\end{theorem}\r\n"},
        {"\\begin{theorem} Every «chain»\n\\end{theorem}\n", "\\begin{theorem} Every |\n\\end{theorem}\n"},
        // With the body going on below, a display or text, the caret stays on the `\begin` line.
        {"\\begin{theorem}[Ring] «A ring $R$ is»\r\n"
         "\\begin{align}\r\na &= b\r\n\\end{align}\r\n\\end{theorem}\r\n",
         "\\begin{theorem}[Ring] |\r\n\\begin{align}\r\na &= b\r\n\\end{align}\r\n\\end{theorem}\r\n"},
        {"\\begin{theorem} «First words.»\r\nMore $x$.\r\n\\end{theorem}\r\n",
         "\\begin{theorem} |\r\nMore $x$.\r\n\\end{theorem}\r\n"},
        // Over a paragraph break the two paragraphs stay apart; part of a line leaves the lines as they are.
        {"One.\n«Two.\n\nThree.»\nFour.\n", "One.\n|\nFour.\n"},
        {"One.\nTwo «words.»\nThree.\n", "One.\nTwo |\nThree.\n"},
        // A line break behind a comment stays: the break after the lines goes instead, since the comment
        // takes the break before and an empty line after it would end the paragraph, or stand before a
        // proof's end.
        {"Text % note\n«Two.»\n\nNext.\n", "Text % note\n|\nNext.\n"},
        {"Text % note\r\n«Two.»\r\nThree.\r\n", "Text % note\r\n|Three.\r\n"},
        {"\\begin{proof}\nBy $x$.%\n«Then.»\n\\end{proof}\n", "\\begin{proof}\nBy $x$.%\n|\\end{proof}\n"},
        // A whole paragraph leaves its place, as before.
        {"One.\n\n«Two.»\n\nThree.\n", "One.\n\n|\n\nThree.\n"},
    };
    for (const auto& [marked, expected] : cases)
        EXPECT_EQ(deleted(marked), expected) << marked;
    // So does the last character or word of a line taken by Backspace or Delete.
    struct Key {
        const char* marked;
        bool forward;
        bool by_word;
        const char* expected;
    } keys[] = {
        {"One line.\nx|\nThree.\n", false, false, "One line. |\nThree.\n"},
        {"One line.\r\n  |x\r\nThree.\r\n", true, false, "One line. |\r\nThree.\r\n"},
        {"One line.\nword|\nThree.\n", false, true, "One line. |\nThree.\n"},
        {"\\begin{proof}\nBy $x$.\nso|\n\\end{proof}\n", false, true,
         "\\begin{proof}\nBy $x$.|\n\\end{proof}\n"},
        // A line that keeps text keeps its breaks.
        {"One line.\nto word|\nThree.\n", false, true, "One line.\nto |\nThree.\n"},
        // The one line of a statement, a proof or a quotation, emptied, leaves it as it is with nothing in it
        // yet, and no blank line.
        {"\\begin{theorem}\nA|\n\\end{theorem}\n", false, false, "\\begin{theorem}\n|\\end{theorem}\n"},
        {"\\begin{proof}[Sketch]\r\n  |By\r\n\\end{proof}\r\n", true, true,
         "\\begin{proof}[Sketch]\r\n|\\end{proof}\r\n"},
        {"A.\n\n\\begin{quote}\nso|\n\\end{quote}\n", false, true, "A.\n\n\\begin{quote}\n|\\end{quote}\n"},
        // A `\begin` line with a label and no words is as empty: the caret goes to the body, not the label.
        {"\\begin{theorem}\\label{t:a}\r\nA|\r\n\\end{theorem}\r\n", false, false,
         "\\begin{theorem}\\label{t:a}\r\n|\\end{theorem}\r\n"},
        {"\\begin{abstract}\nWe|\n\\end{abstract}\n", false, true, "\\begin{abstract}\n|\\end{abstract}\n"},
        // The last words on a statement's `\begin` line go with the blanks there, and the caret to its body.
        {"\\begin{theorem} A|\n\\end{theorem}\n", false, false, "\\begin{theorem}\n|\\end{theorem}\n"},
        // With the body going on below, the caret stays on the `\begin` line, behind the blanks.
        {"\\begin{theorem}[Zorn]  Every|\r\nchain.\r\n\\end{theorem}\r\n", false, true,
         "\\begin{theorem}[Zorn]  |\r\nchain.\r\n\\end{theorem}\r\n"},
        {"\\begin{theorem} Every chain|\n\\end{theorem}\n", false, true,
         "\\begin{theorem} Every |\n\\end{theorem}\n"},
        {"\\begin{theorem}[Ring] A|\n\\[ x \\]\n\\end{theorem}\n", false, false,
         "\\begin{theorem}[Ring] |\n\\[ x \\]\n\\end{theorem}\n"},
        // With text on its `\begin` line, that line is left, as it shows.
        {"\\begin{theorem} Every\r\nchain|\r\n\\end{theorem}\r\n", false, true,
         "\\begin{theorem} Every|\r\n\\end{theorem}\r\n"},
    };
    for (const auto& [marked, forward, by_word, expected] : keys)
        EXPECT_EQ(deleted(marked, forward, by_word), expected) << marked;
    // A word typed where the words of a `\begin` line were, with the body below, stays on that line, apart
    // from the body's first word or display.
    struct Typed {
        const char* marked;
        const char* expected;
    } typed_after[] = {
        {"\\begin{theorem} «First words.»\r\nMore $x$.\r\n\\end{theorem}\r\n",
         "\\begin{theorem} New|\r\nMore $x$.\r\n\\end{theorem}\r\n"},
        {"\\begin{definition}[Ring] «A ring $R$ is»\n"
         "\\begin{align}\n  a &= b\n\\end{align}\n\\end{definition}\n",
         "\\begin{definition}[Ring] New|\n\\begin{align}\n  a &= b\n\\end{align}\n\\end{definition}\n"},
    };
    for (const auto& [marked, expected] : typed_after) {
        Marked emptied(deleted(marked));
        // Where no rule takes the letters, the source editor types them over the selection.
        const Edit edit =
            typed(emptied.projection, emptied.selection, "New")
                .value_or(Edit{"New", emptied.selection, Range::at(emptied.selection.start + 3)});
        EXPECT_EQ(outcome(emptied.text, edit), expected) << marked;
    }
    for (const char* caret :
         {"\\begin{theorem}\n|\\end{theorem}\n", "\\begin{theorem}[Zorn]\r\n|chain.\r\n\\end{theorem}\r\n",
          "\\begin{theorem}\\label{t:a}\r\n|\\end{theorem}\r\n"})
        EXPECT_EQ(shown_caret(caret), caret);
    // The caret stays between the space and the next line, where a letter typed makes a word of its own.
    EXPECT_EQ(shown_caret("One line. |\r\nThree.\r\n"), "One line. |\r\nThree.\r\n");
}

// A selection from a paragraph into a theorem's first line leaves the theorem shown as one, the rest of that
// line its body's first words.
TEST(DeleteKey, IntoATheoremKeepsItsBody) {
    // A built-in lemma, and one declared in the preamble as real documents do.
    for (const std::string preamble :
         {"", "\\documentclass{article}\n\\newtheorem{lemma}{Lemma}\n\\begin{document}\n"}) {
        const std::string body = "Some text\ngoes «on.\n\\begin{lemma}[Kernel]\\label{l}\nThe kernel» is "
                                 "bounded\nby $c$.\n\\end{lemma}\n";
        Marked m(preamble + body);
        const std::string after =
            outcome(m.text, delete_at(m.projection, m.selection.start, m.selection.end, false, false));
        EXPECT_EQ(after,
                  preamble +
                      "Some text\ngoes |\n\\begin{lemma}[Kernel]\n is bounded\nby $c$.\n\\end{lemma}\n");
        Marked shown(after);
        const auto owner = shown.projection.owner(latex::projection::At{shown.text.find("bounded")});
        ASSERT_TRUE(owner);
        const auto& leaf = shown.projection.view(owner->chunk)->leaves[owner->leaf];
        EXPECT_TRUE(leaf.is<latex::projection::leaf_role::Paragraph>()) << preamble;
        EXPECT_EQ(leaf.text, "is bounded by \uFFFC.") << preamble;
    }
}

// A chip or a note goes whole or not at all under the word keys too, and no key takes a brace of a note's or
// of formatting's argument shown as its source alone: the command would be left without its argument.
TEST(DeleteKey, WordKeysTakeChipsAndNotesWholeAndKeepArgumentsBraced) {
    struct Case {
        const char* marked;
        bool forward;
        bool by_word;
        const char* expected;
    } cases[] = {
        // From a note's edge, as Delete and Backspace take it.
        {"goes on.|\\footnote{Alpha beta note.} x", true, true, "goes on.| x"},
        {"goes on.\\footnote{Alpha beta note.}| x", false, true, "goes on.| x"},
        {"goes on.|\\footnote{Alpha beta note.}\r\nx\r\n", true, true, "goes on.|\r\nx\r\n"},
        {"\\begin{itemize}\n\\item A |\\footnote{Alpha.} b\n\\end{itemize}\n", true, true,
         "\\begin{itemize}\n\\item A | b\n\\end{itemize}\n"},
        {"\\begin{theorem}\r\nA\\footnote{Alpha.}| b\r\n\\end{theorem}\r\n", false, true,
         "\\begin{theorem}\r\nA| b\r\n\\end{theorem}\r\n"},
        // From the edges of a note's text the braces stay and the caret steps out of the note.
        {"goes on.\\footnote{|Alpha beta note.} x", false, false, "goes on.|\\footnote{Alpha beta note.} x"},
        {"goes on.\\footnote{|Alpha beta note.} x", false, true, "goes on.|\\footnote{Alpha beta note.} x"},
        {"goes on.\\footnote{Alpha beta note.|} x", true, true, "goes on.\\footnote{Alpha beta note.}| x"},
        {"goes on.\\footnote{|Alpha.}\r\n", false, false, "goes on.|\\footnote{Alpha.}\r\n"},
        // Inside the text a word is a word.
        {"goes on.\\footnote{Alpha beta|} x", false, true, "goes on.\\footnote{Alpha |} x"},
        {"goes on.\\footnote{|Alpha beta} x", true, true, "goes on.\\footnote{| beta} x"},
        // Chips.
        {"See |\\ref{d:x} b", true, true, "See | b"},
        {"See \\ref{d:x}| b", false, true, "See | b"},
        {"See \\cite{knuth}| b", false, true, "See | b"},
        {"See \\cite{|knuth} b", false, true, "See | b"},
        {"See \\cite{knuth|} b", true, true, "See | b"},
        // Formatting shown as its source: its command goes as Delete takes it, with the text kept; words of
        // its text go as words, braces kept.
        {"An |\\emph{see x} c", true, true, "An |see x c"},
        {"An |\\href{u}{ab cd} c", true, true, "An |ab cd c"},
        {"An \\emph{see x}| c", false, true, "An \\emph{see }| c"},
        {"An \\emph{|see x} c", false, false, "An |\\emph{see x} c"},
        {"An \\emph{|see x} c", false, true, "An |\\emph{see x} c"},
        {"An \\emph{see x|} c", true, true, "An \\emph{see x}| c"},
        {"An \\href{u}{|ab cd} c", false, false, "An |\\href{u}{ab cd} c"},
        {"An \\href{u}{ab cd|} c", true, true, "An \\href{u}{ab cd}| c"},
        // Bold's markup is hidden: the words of its text go as words.
        {"An |\\textbf{see x} c", true, true, "An |\\textbf{ x} c"},
        {"An \\textbf{see x}| c", false, true, "An \\textbf{see }| c"},
        // An inline formula is one word, its source shown while the caret touches it.
        {"An |$a^2+b^2=c^2$ c", true, true, "An | c"},
        {"An $a^2+b^2=c^2$| c", false, true, "An | c"},
        {"An |\\(x + y\\) c\r\n", true, true, "An | c\r\n"},
        {"An $x$, $a^2+b^2$|.", false, true, "An $x$, |."},
        // A word's step out of a formula ends at its delimiter.
        {"An $|x+y$ c", false, true, "An |$x+y$ c"},
        {"An $x+y|$ c", true, true, "An $x+y$| c"},
    };
    for (const auto& [marked, forward, by_word, expected] : cases)
        EXPECT_EQ(deleted(marked, forward, by_word), expected)
            << marked << (forward ? " forward" : " backward") << (by_word ? " by word" : "");
}

// Shown as source, a reference and the closing brace of the note around it run together: the brace is
// still the note's, which no key at the end of the note's text, nor a selection from inside the note, takes
// alone.
TEST(DeleteKey, KeepsTheBraceOfANoteThatEndsWithAChipOrFormatting) {
    struct Case {
        const char* marked;
        bool forward;
        bool by_word;
        const char* expected;
    } cases[] = {
        {"A\\footnote{Has \\ref{c}|} b", true, false, "A\\footnote{Has \\ref{c}}| b"},
        {"A\\footnote{Has \\ref{c}|} b", true, true, "A\\footnote{Has \\ref{c}}| b"},
        {"A\\footnote{Has \\cite{k}|}\r\nb\r\n", true, false, "A\\footnote{Has \\cite{k}}|\r\nb\r\n"},
        {"A\\footnote{Has \\emph{x}|} b", true, true, "A\\footnote{Has \\emph{x}}| b"},
        {"\\begin{itemize}\n\\item A\\footnote{See \\ref{c}|} b\n\\end{itemize}\n", true, false,
         "\\begin{itemize}\n\\item A\\footnote{See \\ref{c}}| b\n\\end{itemize}\n"},
        // The reference itself still goes whole from its edge.
        {"A\\footnote{Has \\ref{c}|} b", false, false, "A\\footnote{Has |} b"},
        // A selection over the reference and on past the note keeps the brace as well.
        {"A\\footnote{Has «\\ref{c}}» b", false, false, "A\\footnote{Has }| b"},
        {"A\\footnote{Has «\\ref{c}} b»", true, false, "A\\footnote{Has }|"},
    };
    for (const auto& [marked, forward, by_word, expected] : cases)
        EXPECT_EQ(deleted(marked, forward, by_word), expected)
            << marked << (forward ? " forward" : " backward") << (by_word ? " by word" : "");
}

// A key never leaves the command of a chip, a note or formatting shown as its source without its backslash or
// its name: after an undo, Right from before a chip and Backspace took the backslash and left "cite{knuth}"
// as text. Letters of the name short of all of them are edited as such.
TEST(DeleteKey, KeepsTheCommandOfMarkupShownAsSource) {
    struct Case {
        const char* marked;
        bool forward;
        bool by_word;
        const char* expected;
    } cases[] = {
        {"See \\|cite{knuth} b", false, false, "See | b"},
        {"See \\|ref{d:x} b\r\n", false, false, "See | b\r\n"},
        {"\\begin{enumerate}\r\n\\item exists $\\qls$ \\|cite{ref44}.\r\n\\end{enumerate}\r\n", false, false,
         "\\begin{enumerate}\r\n\\item exists $\\qls$ |.\r\n\\end{enumerate}\r\n"},
        {"See \\cite|{knuth} b", false, true, "See | b"},
        {"See \\|cite{knuth} b", true, true, "See | b"},
        {"See \\r|ef{d:x} b", false, false, "See \\|ef{d:x} b"},
        {"See \\|ref{d:x} b", true, false, "See \\|ef{d:x} b"},
        // A note keeps its text: the caret steps out before it.
        {"goes on.\\|footnote{Alpha.} x", false, false, "goes on.|\\footnote{Alpha.} x"},
        {"goes on.\\footnote|{Alpha.} x", false, true, "goes on.|\\footnote{Alpha.} x"},
        {"A\\footnote{See \\|ref{c} b} x", false, false, "A\\footnote{See | b} x"},
        // Formatting goes and its text stays.
        {"An \\|emph{see x} c", false, false, "An |see x c"},
        {"An \\emph|{see x} c", false, true, "An |see x c"},
        {"An \\|href{u}{ab} c", false, false, "An |ab c"},
        {"See \\|url{a_b} d", false, false, "See |a\\_b d"},
        // So do the braces and brackets of the arguments before the text; what stands between them is edited.
        {"An \\href{|u}{ab} c", false, false, "An |ab c"},
        {"See \\cite[|p.~3]{knuth} b", false, false, "See | b"},
        {"See \\cite[p.~3|]{knuth} b", true, false, "See | b"},
        {"See \\cite[p.~|3]{knuth} b", false, false, "See \\cite[p.|3]{knuth} b"},
        {"An \\href{u|}{ab} c", false, false, "An \\href{|}{ab} c"},
    };
    for (const auto& [marked, forward, by_word, expected] : cases)
        EXPECT_EQ(deleted(marked, forward, by_word), expected)
            << marked << (forward ? " forward" : " backward") << (by_word ? " by word" : "");
}

// In the chunk the user switched to LaTeX ("Edit as LaTeX") the keys edit its source as the source editor
// does, character by character: after the backslash of a citation Backspace takes the backslash alone, and a
// selection made with Shift or the pointer ends where it was made. Rendered, the same chunk keeps each
// construct's markup whole.
TEST(DeleteKey, EditsTheChunkShownAsLatexByCharacter) {
    enum class Key { Backspace, Delete, WordBackspace, ShiftRight, Drag };
    struct Case {
        const char* marked;
        Key key;
        int step = 0;  // Shift+Right or a drag: where the head goes from the caret.
        const char* rendered;
        const char* raw;
    } cases[] = {
        {"See \\|cite{knuth} b", Key::Backspace, 0, "See | b", "See |cite{knuth} b"},
        {"See \\cite{knuth}| b", Key::Backspace, 0, "See | b", "See \\cite{knuth| b"},
        {"See \\cite[|p.~3]{knuth} b", Key::Backspace, 0, "See | b", "See \\cite |p.~3]{knuth} b"},
        {"An \\|emph{see x} c", Key::Backspace, 0, "An |see x c", "An |emph{see x} c"},
        {"goes on.|\\footnote{Alpha.} x", Key::Delete, 0, "goes on.| x", "goes on.|footnote{Alpha.} x"},
        {"An \\emph{see x|} c", Key::Delete, 0, "An \\emph{see x}| c", "An \\emph{see x| c"},
        {"\\[ y = 2 |\\]", Key::Delete, 0, "\\[ y = 2 \\]|", "\\[ y = 2 |]"},
        {"See \\cite|{knuth} b", Key::WordBackspace, 0, "See | b", "See \\|{knuth} b"},
        {"and $x+y$| end", Key::WordBackspace, 0, "and | end", "and $x+| end"},
        {"See |\\cite{knuth} b", Key::ShiftRight, 2, "See «\\cite{knuth}» b", "See «\\c»ite{knuth} b"},
        {"An |\\href{u}{ab cd} c", Key::ShiftRight, 3, "An «\\href{u}{ab cd}» c", "An «\\hr»ef{u}{ab cd} c"},
        {"See |\\footnote{Alpha.} x", Key::Drag, 3, "See «\\footnote{Alpha.}» x",
         "See «\\fo»otnote{Alpha.} x"},
        {"See \\cite{knuth}| b", Key::Drag, -3, "See «\\cite{knuth}» b", "See \\cite{knu«th}» b"},
    };
    for (const auto& c : cases) {
        for (const bool raw : {false, true}) {
            SCOPED_TRACE(std::string(c.marked) + (raw ? " as LaTeX" : " rendered"));
            Marked m(c.marked);
            const std::size_t caret = m.selection.start;
            if (raw) {
                auto& projection = m.projection;
                projection.set_raw_chunk(projection.chunks()[projection.chunk_at(projection::At{caret})].id);
                projection.sync(
                    1, [&] { return m.text; }, projection::At{caret}, projection::At{caret}, false);
                ASSERT_TRUE(selection::edited_as_latex(projection, caret));
            }
            std::string result;
            if (c.key == Key::ShiftRight || c.key == Key::Drag) {
                const std::size_t head = caret + static_cast<std::ptrdiff_t>(c.step);
                const bool forward = c.key == Key::Drag ? head > caret : true;
                const auto [anchor, to] = selection::keeping_markup(m.projection, caret, head, forward);
                result = outcome(m.text, Edit::select(Range::between(anchor, to)));
            } else {
                result = outcome(m.text, delete_at(m.projection, caret, caret, c.key == Key::Delete,
                                                   c.key == Key::WordBackspace));
            }
            EXPECT_EQ(result, raw ? c.raw : c.rendered);
        }
    }
}

TEST(DeleteKey, TakesWholeCharactersAndWords) {
    struct Case {
        const char* marked;
        bool forward;
        bool by_word;
        const char* expected;
    } cases[] = {
        // A letter goes with its combining accent.
        {"Cafe\u0301| x", false, false, "Caf| x"},
        {"Caf|e\u0301 x", true, false, "Caf| x"},
        // An apostrophe belongs to the word; a dash does not.
        {"It is don't| now", false, true, "It is | now"},
        {"It is |don't now", true, true, "It is | now"},
        {"A na\u00efve| x", false, true, "A | x"},
        {"Wait\u2014then| x", false, true, "Wait\u2014| x"},
    };
    for (const auto& [marked, forward, by_word, expected] : cases)
        EXPECT_EQ(deleted(marked, forward, by_word), expected) << marked;
}

TEST(TabKey, CellsListsAndCaptions) {
    const auto tabbed = [](std::string_view marked, bool backwards) {
        Marked m(marked);
        return outcome(m.text, tab(m.projection, m.selection.start, m.selection.end, backwards));
    };
    EXPECT_EQ(tabbed("A.\n\n\\begin{tabular}{cc}\na|a & b \\\\\n\\end{tabular}\n", false),
              "A.\n\n\\begin{tabular}{cc}\naa & «b» \\\\\n\\end{tabular}\n");
    EXPECT_EQ(tabbed("\\begin{itemize}\n\\item o«ne\n\\item tw»o\n\\end{itemize}\n", false), "nothing");
    EXPECT_EQ(
        tabbed("\\begin{figure}\n\\includegraphics{a.png}\n\\caption{A ca|ption}\n\\end{figure}\n", false),
        "\\begin{figure}\n\\includegraphics{a.png}\n\\caption{A ca  |ption}\n\\end{figure}\n");
}

TEST(TabKey, MovesItemsAsTheWholeTextsListsDo) {
    // The item moves read the chunks that hold the lists around the selection: its own, or all those that a
    // list runs across. Each text ends in a paragraph that no list reaches, which is read alone.
    const std::string_view texts[] = {
        // Nested lists, one in a lemma, in CR LF.
        "Words.\r\n\r\n\\begin{enumerate}\r\n\\item a\r\n  \\begin{enumerate}\r\n  \\item b\r\n  \\item c\r\n"
        "  \\end{enumerate}\r\n\\item d \u00e9\r\n\\item e\r\n\\end{enumerate}\r\n\r\nMore words.\r\n\r\n"
        "\\begin{lemma}\r\n\\begin{itemize}\r\n\\item x\r\n\\item y\r\n\\end{itemize}\r\n\\end{lemma}\r\n\r\n"
        "End.\r\n",
        // An environment left open around a list.
        "Words.\n\n\\begin{itemize}\n\\item one\n\\item two\n\\begin{itemize}\n\\item three\n"
        "\\end{itemize}\n\\item four\n\\end{itemize}\n\n\\begin{center}\n\\begin{itemize}\n"
        "\\item five\n\\item six\n\\end{itemize}\n\nEnd.\n",
        // A list left open, holding a closed one, and a closed one after it.
        "Words.\n\n\\begin{itemize}\n\\item one\n\\item two\n\n\\begin{enumerate}\n\\item three\n"
        "\\item four\n\\end{enumerate}\n\nMore.\n\n\\begin{itemize}\n\\item five\n\\item six\n"
        "\\end{itemize}\n\nEnd.\n",
        // A list begun in a theorem and ended after it, so that it runs from the theorem's chunk into the
        // next; in CR LF, with a nested list in its last item.
        "\\begin{theorem}\r\nSo:\r\n\\begin{itemize}\r\n\\item A\r\n\\end{theorem}\r\n\\item B\r\n"
        "\\item C\r\n\\begin{enumerate}\r\n\\item D\r\n\\item E\r\n\\end{enumerate}\r\n\\end{itemize}\r\n"
        "\r\nAfter.\r\n\r\n\\begin{enumerate}\r\n\\item F\r\n\\item G\r\n\\end{enumerate}\r\n\r\nEnd.\r\n",
        // A list whose lines the chunks take for verbatim text at its ends, with its items in a paragraph
        // between them, inside a list left open.
        "Intro.\n\n\\begin{itemize}\n\\item z\n\n\\begin{verbatim}\n\\begin{enumerate}\n\\end{verbatim}\n\n"
        "\\item x\n\\item y\n\n\\begin{verbatim}\n\\end{enumerate}\n\\end{verbatim}\n\nEnd.\n",
        // A list begun in the preamble and ended in the body, with empty items.
        "\\documentclass{article}\n\\begin{itemize}\n\\item\n\\begin{document}\n\\item \n\\item q\n"
        "\\end{itemize}\n\nEnd.\n\\end{document}\n",
        // A list in a theorem left open, its first item empty, and a list left open in it.
        "\\begin{theorem}\r\nLet:\r\n\\begin{enumerate}\r\n\\item\r\n\\item b\r\n\\begin{itemize}\r\n"
        "\\item c\r\n\\end{enumerate}\r\n\r\nEnd.\r\n",
    };
    std::size_t lists_left = 0;
    for (const std::string_view text : texts) {
        const std::size_t last = text.rfind("End.");
        for (std::size_t at = 0; at <= text.size(); ++at) {
            if (!utf8::is_boundary(text, at))
                continue;
            // A caret, and a selection to the end of the line after it.
            const std::size_t next = text.find('\n', text.find('\n', at) + 1);
            for (const Range selection : {Range::at(at), Range{at, std::min(next, text.size())}}) {
                projection::Projection projection;
                projection.sync(
                    1, [&] { return std::string(text); }, projection::At{selection.start},
                    projection::At{selection.end}, false);
                EXPECT_EQ(projection.lists_around(projection::At{last}, projection::At{last}).base(), last)
                    << text;
                for (const auto move : {editing::ItemMove::Indent, editing::ItemMove::Outdent}) {
                    EXPECT_EQ(item::indent(projection, selection, move),
                              editing::indent_item(text, selection, move))
                        << (move == editing::ItemMove::Indent ? "indent" : "outdent") << " at "
                        << selection.start << "-" << selection.end << ": "
                        << text.substr(at > 12 ? at - 12 : 0, 12) << "|" << text.substr(at, 12);
                }
                // Backspace at the start of an item's text, which takes the list out or lifts the item.
                const auto here = context(projection, at);
                if (selection.empty() && here && here->is<projection::leaf_role::Item>())
                    if (const auto left = editing::leave_list(text, at)) {
                        EXPECT_EQ(delete_at(projection, at, at, false, false), left)
                            << "backspace at " << at << ": " << text.substr(at > 12 ? at - 12 : 0, 12) << "|"
                            << text.substr(at, 12);
                        ++lists_left;
                    }
            }
        }
    }
    EXPECT_GT(lists_left, 5U);
}

TEST(KeyHelpers, LinesAndJoins) {
    EXPECT_EQ(indent_before("  \tx = 1", 5), "  \t");
    EXPECT_EQ(outcome("a\nb\n", into_body("a\nb\n", 0, false)), "a\n|\n\nb\n");
    EXPECT_EQ(outcome("a\n\\end{x}\n", into_body("a\n\\end{x}\n", 0, false)), "a\n|\n\\end{x}\n");
    EXPECT_EQ(outcome("a\n\\b\n", below("a\n\\b\n", 0)), "a\n|\n\\b\n");
    EXPECT_EQ(outcome("a\nb", below("a\nb", 0)), "a\n|b");
    EXPECT_EQ(outcome("a \\item b", join("a \\item b", 1, 8, false)), "a |b");
    // Between items on lines of their own only the marker goes, so that the words stay apart.
    EXPECT_EQ(outcome("a\n  \\item b", join("a\n  \\item b", 1, 10, false)), "a\n  |b");
    EXPECT_EQ(outcome("a\r\n  \\item  b", join("a\r\n  \\item  b", 1, 12, false)), "a |b");
    EXPECT_TRUE(ends_comment("x % c\ny", insert(5, 6, "")));
    EXPECT_FALSE(ends_comment("x \\% c\ny", insert(6, 7, "")));
}

TEST(KeyRules, ReadTheSameFarFromTheTextsEndsAsNearThem) {
    // The rules read the chunks around the caret, from an offset that is 0 near the start of a short text
    // and far from 0 inside a long one: a rule that mixes offsets in those chunks with the text's own gives
    // another edit in one of the two, also at the edges of chunks, lines, CR LFs and characters.
    const std::string core =
        "Start words.\r\n\r\n"
        "\\section{One}\r\n"
        "Text with \\emph{two words} and $x^2$ caf\u00e9 \\foo[a,\r\n"
        "b]{} end.\r\n"
        "% a comment with \\emph{x} \u00e9\r\n"
        "\r\n"
        "\\[\r\n  a + b\r\n\\]\r\n\r\n"
        "\\bar[c\r\n\r\nd]\r\n\r\n"
        "\\begin{itemize}\r\n  \\item first\r\n  \\item sec\u00f6nd \u2014 "
        "na\u00efve\r\n\\end{itemize}\r\n\r\n"
        "\\begin{align}\r\n  u &= v \\label{eq:a}\r\n\\end{align}\r\n"
        "Lemma~\\ref{lem:a}.\r\n\r\n"
        "\\begin{tabular}{lc}\r\n  a\\& & $b_1$ \\\\\r\n  \\textbf{c} & d\\\\ \\hline\r\n"
        "  e & f\\\\\r\n\\end{tabular}\r\n\r\n"
        "See \\verb|a b| and \\verb+c|d+ here.\r\n\r\n\r\n\r\n"
        "\\begin{lemma}[Kept]\\label{lem:b}\r\nStatement.\r\n\\end{lemma}\r\n\r\n\r\n\r\n"
        "\\begin{figure}\r\n\\caption{A}\\label{fig:a}\r\n\\end{figure}\r\n"
        "End words.\r\n";
    std::string filler;
    for (int i = 0; i < 40; ++i)
        filler += "Filler words.\r\n\r\n";
    const std::string far = filler + core + "\r\n" + filler;
    const std::size_t shift = filler.size();

    using Found = std::optional<Edit>;
    struct Rule {
        const char* name;
        std::function<Found(const projection::Projection&, std::size_t)> run;
    };
    const auto as_edit = [](bool found, std::size_t at) {
        return found ? Found(insert(at, at, "")) : std::nullopt;
    };
    std::vector<Rule> rules = {
        {"enter", [](const auto& p, std::size_t at) { return Found(enter(p, at, at, false)); }},
        {"shift-enter", [](const auto& p, std::size_t at) { return Found(enter(p, at, at, true)); }},
        {"backspace", [](const auto& p, std::size_t at) { return delete_at(p, at, at, false, false); }},
        {"delete", [](const auto& p, std::size_t at) { return delete_at(p, at, at, true, false); }},
        {"ctrl-backspace", [](const auto& p, std::size_t at) { return delete_at(p, at, at, false, true); }},
        {"ctrl-delete", [](const auto& p, std::size_t at) { return delete_at(p, at, at, true, true); }},
        {"a selection taken away",
         [](const auto& p, std::size_t at) { return Found(taken_away(p, at, std::min(at + 9, p.size()))); }},
        {"a letter", [](const auto& p, std::size_t at) { return rules::typed(p, Range::at(at), "x"); }},
        {"typed over a selection",
         [](const auto& p, std::size_t at) {
             return rules::typed(p, {at, std::min(at + 5, p.size())}, "x");
         }},
        {"{", [&](const auto& p,
                  std::size_t at) { return as_edit(brace::pairs_brace(p, Range::at(at), "{"), at); }},
        {"}", [&](const auto& p,
                  std::size_t at) { return as_edit(brace::pairs_brace(p, Range::at(at), "}"), at); }},
        {"an empty argument", [](const auto& p, std::size_t at) { return brace::empty_argument(p, at); }},
        {"a quote",
         [](const auto& p, std::size_t at) {
             const auto text = quotes::curly(p, Range::at(at), "\"");
             return text ? Found(insert(at, at, *text)) : std::nullopt;
         }},
        {"typed over a cell's text",
         [](const auto& p, std::size_t at) {
             return rules::typed(p, {at, std::min(at + 2, p.size())}, "\\");
         }},
        {"tab", [](const auto& p, std::size_t at) { return tab(p, at, at, false); }},
        {"shift-tab", [](const auto& p, std::size_t at) { return tab(p, at, at, true); }},
        {"a room", [](const auto& p, std::size_t at) { return gap::room(p, Range::at(at)); }},
        {"a room under labels", [](const auto& p, std::size_t at) { return header::room(p, Range::at(at)); }},
        {"# and _",
         [](const auto& p, std::size_t at) {
             const auto text = special::in_prose(p, Range::at(at), "#_");
             return text ? Found(insert(at, at, *text)) : std::nullopt;
         }},
    };
    // Each character that a cell, a `\verb` or a formula's delimiters may write otherwise than typed.
    for (const char* c : {"$", "(", ")", "]", "}", "|", "&", "\\"})
        rules.push_back(
            {c, [c](const auto& p, std::size_t at) { return rules::typed(p, Range::at(at), c); }});
    const auto synced = [](const std::string& text, std::size_t at) {
        auto made = std::make_unique<projection::Projection>();
        made->sync(1, [&] { return text; }, projection::At{at}, projection::At{at}, false);
        return made;
    };
    // From the heading to the last paragraph, whose neighbours differ in the two texts.
    for (std::size_t at = core.find("\\section"); at < core.find("End words."); ++at) {
        if (!utf8::is_boundary(core, at))
            continue;
        const auto near = synced(core, at);
        const auto inside = synced(far, shift + at);
        for (const Rule& rule : rules) {
            const Found expected = rule.run(*near, at);
            const Found found = rule.run(*inside, shift + at);
            EXPECT_EQ(found, expected ? Found(expected->from(shift)) : std::nullopt)
                << rule.name << " at " << at << ": " << core.substr(at > 12 ? at - 12 : 0, 12) << "|"
                << core.substr(at, 12);
        }
    }
}

TEST(KeyRules, EnterInAChipAndBackspaceAcrossLinesReadTheChunksAroundThem) {
    // A key typed far above keeps the text from it on apart: a rule that reads the whole text puts it back
    // in place, which moves every byte after it. Each edit is the one that a projection of the text alone
    // gives: between two paragraphs or items, at a heading's start, and where what goes leaves its line
    // blank in a paragraph, a proof or an item, which takes a line break with it.
    struct Case {
        const char* marked;
        bool enter;
    } cases[] = {
        {"See \\cite{kn«ut»h, lamport} here.\n", true},
        {"By Lemma~\\ref{lem«:a»} and more.\r\n", true},
        {"First paragraph.\n\n|Second paragraph.\n", false},
        {"First line\r\n\r\n|Second.\r\n", false},
        {"\\begin{itemize}\n  \\item one\n  \\item |two\n\\end{itemize}\n", false},
        {"Before.\n\\begin{enumerate}\n\\item |only\n\\end{enumerate}\nAfter.\n", false},
        {"\\begin{itemize}\n\\item |first\n\\item second\n\\end{itemize}\n\n", false},
        {"Text.\n\n\\section{|Title}\nMore text.\n", false},
        {"Text.\r\n\r\n\\section{|A title % wrapped\r\nover lines}\r\nMore text.\r\n", false},
        {"First line\n«a whole line»\nand the last.\n", false},
        {"First line\r\n«a whole line»\r\nand the last.\r\n", false},
        {"«A first line»\r\nand the rest.\r\n", false},
        {"A first line\nx|\n\nNext.\n", false},
        {"\\begin{proof}\nBy the lemma % noted\n«it follows»\nat once.\n\\end{proof}\n", false},
        {"\\begin{enumerate}\r\n\\item One\r\n«goes on»\r\n\\item Two\r\n\\end{enumerate}\r\n", false},
    };
    for (const auto& [marked, enters] : cases) {
        const test::MarkedText core = test::unmark(marked);
        const std::string eol = core.text.contains('\r') ? "\r\n" : "\n";
        std::string filler;
        for (int n = 0; n < 3000; ++n)
            filler += "Filler paragraph " + std::to_string(n) + " with words." + eol + eol;
        std::string text = filler + core.text + eol + filler;
        // The key above moves the selection by its letter.
        const Range selection{filler.size() + 1 + core.selection.start,
                              filler.size() + 1 + core.selection.end};
        projection::Projection projection;
        projection.sync(1, [&] { return text; }, projection::At{0}, projection::At{0}, false);
        const std::size_t above = text.find("Filler paragraph 100 ") + 3;
        projection.sync(
            2, [&] { return projection::SourceEdit(projection::At{above}, projection::At{above}, "k"); },
            projection::At{selection.start}, projection::At{selection.end}, false);
        text.insert(above, "k");

        const auto run = [&](const projection::Projection& on) {
            return enters ? std::optional(enter(on, selection.start, selection.end, false))
                          : delete_at(on, selection.start, selection.end, false, false);
        };
        const std::size_t moved = projection.moved_bytes();
        const auto edit = run(projection);
        EXPECT_LE(projection.moved_bytes() - moved, 4096u) << marked;
        Marked whole(test::mark(text, selection));
        EXPECT_EQ(edit, run(whole.projection)) << marked;
        ASSERT_TRUE(edit) << marked;
        EXPECT_FALSE(edit->range.empty()) << marked;
    }
}

}  // namespace

}  // namespace quorbin::latex::rules::keys
