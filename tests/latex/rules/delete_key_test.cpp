#include "keys_fixture.h"

namespace quorbin::latex::rules::keys {
namespace {

using namespace keys_testing;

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
    const DeleteCase cases[] = {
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
    const DeleteCase keys[] = {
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
    expect_deleted(keys);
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
    const DeleteCase cases[] = {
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
    expect_deleted(cases);
}

// Shown as source, a reference and the closing brace of the note around it run together: the brace is
// still the note's, which no key at the end of the note's text, nor a selection from inside the note, takes
// alone.
TEST(DeleteKey, KeepsTheBraceOfANoteThatEndsWithAChipOrFormatting) {
    const DeleteCase cases[] = {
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
    expect_deleted(cases);
}

// A key never leaves the command of a chip, a note or formatting shown as its source without its backslash or
// its name: after an undo, Right from before a chip and Backspace took the backslash and left "cite{knuth}"
// as text. Letters of the name short of all of them are edited as such.
TEST(DeleteKey, KeepsTheCommandOfMarkupShownAsSource) {
    const DeleteCase cases[] = {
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
    expect_deleted(cases);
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
    const DeleteCase cases[] = {
        // A letter goes with its combining accent.
        {"Cafe\u0301| x", false, false, "Caf| x"},
        {"Caf|e\u0301 x", true, false, "Caf| x"},
        // An apostrophe belongs to the word; a dash does not.
        {"It is don't| now", false, true, "It is | now"},
        {"It is |don't now", true, true, "It is | now"},
        {"A na\u00efve| x", false, true, "A | x"},
        {"Wait\u2014then| x", false, true, "Wait\u2014| x"},
    };
    expect_deleted(cases);
}

}  // namespace
}  // namespace quorbin::latex::rules::keys
