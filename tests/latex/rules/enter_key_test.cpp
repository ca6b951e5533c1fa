#include "keys_fixture.h"

namespace quorbin::latex::rules::keys {
namespace {

using namespace keys_testing;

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

}  // namespace
}  // namespace quorbin::latex::rules::keys
