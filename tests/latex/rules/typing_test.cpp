#include "latex/rules/balance.h"
#include "latex/rules/gap.h"
#include "latex/rules/keys.h"
#include "latex/rules/special.h"
#include "latex/rules/typing.h"
#include "rules_fixture.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules {
namespace {

using editing::outcome;
using testing::Marked;

std::string typing(std::string_view marked, std::string_view text) {
    Marked m(marked);
    return outcome(m.text, typed(m.projection, m.selection, text));
}

TEST(Typing, MakesRoomAndKeepsTheLatexWhole) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        {"Plain te|xt", "x", "nothing"},
        // Between two paragraphs the new text gets a paragraph of its own.
        {"First.\n|\nSecond.", "New", "First.\n\nNew|\n\nSecond."},
        {"First.\r\n|\r\nSecond.", "New", "First.\r\n\r\nNew|\r\n\r\nSecond."},
        // Over a selection from inside bold to after it, the closing brace stays before the new text.
        {"A \\textbf{bo«ld} af»ter", "X", "A \\textbf{bo}X|ter"},
        // So do a reference's or a citation's command and brace, for a selection from inside its key (where
        // the caret shows its LaTeX), and a chip wholly selected goes with the rest.
        {"See \\eqref{eq:bo«und} and th»e rest.", "k", "See \\eqref{eq:bo}k|e rest."},
        {"The fi«rst and \\ref{lem:»5}.", "k", "The fik|\\ref{5}."},
        {"Kept \\cite[p.~2]{a«b} and \\ref{c»d} both.", "k", "Kept \\cite[p.~2]{a}k|\\ref{d} both."},
        {"\\begin{proof}\r\nBy \\eqref{eq:b«ound}.\r\n\\end{proof}\r\nThe ne»xt.\r\n", "k",
         "\\begin{proof}\r\nBy \\eqref{eq:b}\r\n\\end{proof}\r\nk|xt.\r\n"},
        {"Th«e \\ref{x} and \\cite{y} en»d.", "k", "nothing"},
        {"We use \\LaTeX| here", " ", "We use \\LaTeX{} | here"},
        {"Use \\verb|a«»| now", "|", "Use \\verb+a||+ now"},
        // A formula with the caret at its edge shows its LaTeX, with the caret drawn by the delimiter: the
        // text goes there, as drawn.
        {"A.\n\n\\begin{equation}\nx\n\\end{equation}|\n\nB.", "Z", "nothing"},
        {"A.\r\n\r\n\\[\r\nx\r\n\\]|\r\n\r\nB.", "Z", "nothing"},
        {"A.\n\n|\\begin{equation}\nx\n\\end{equation}\n\nB.", "Z", "nothing"},
        {"A\n\\[\nx\n\\]|\nthen B.", "Z", "nothing"},
        // Inside the formula's LaTeX it is typed as it is.
        {"A.\n\n\\begin{equation}\nx|\n\\end{equation}\n\nB.", "Z", "nothing"},
    };
    for (const auto& [marked, text, expected] : cases)
        EXPECT_EQ(typing(marked, text), expected) << marked;
    // Typing nothing makes no room.
    EXPECT_EQ(typing("First.\n|\nSecond.", ""), "nothing");
}

// A letter typed right after a control word that the view shows, as `\par` or `\LaTeX`, would lengthen its
// name into another command's: a space keeps it apart, which TeX skips. While the user types the name itself
// the letters go on it.
TEST(Typing, LettersAfterAControlWordStartAWordOfTheirOwn) {
    struct Case {
        const char* marked;
        const char* text;
        special::AfterName after;
        const char* expected;
    } cases[] = {
        {"First.\n\\par|\nSecond.", "Q", special::AfterName::Word, "First.\n\\par Q|\nSecond."},
        {"On it. \\medskip\\noindent| and", "Then", special::AfterName::Word,
         "On it. \\medskip\\noindent Then| and"},
        {"We use \\LaTeX| here", "s", special::AfterName::Word, "We use \\LaTeX s| here"},
        {"A \\unknownmacro| b", "x", special::AfterName::Word, "A \\unknownmacro x| b"},
        {"First.\n\\par|\nSecond.", "École", special::AfterName::Word, "First.\n\\par École|\nSecond."},
        // Over a selection the space comes first too.
        {"First.\n\\par«\nSecond»", "T", special::AfterName::Word, "First.\n\\par T|"},
        // Where nothing would join, or the letter goes inside the name, the text goes as typed.
        {"First.\n\\par|\nSecond.", "1", special::AfterName::Word, "nothing"},
        {"First.\n\\pa|r\nSecond.", "x", special::AfterName::Word, "nothing"},
        {"A line \\\\par| on", "s", special::AfterName::Word, "nothing"},
        {"A $\\alpha|$ formula", "b", special::AfterName::Word, "nothing"},
        {"A \\emp| b", "h", special::AfterName::Name, "nothing"},
    };
    for (const auto& [marked, text, after, expected] : cases) {
        Marked m(marked);
        EXPECT_EQ(outcome(m.text, typed(m.projection, m.selection, text, after)), expected) << marked;
    }
}

TEST(Typing, RoomsAtTheEdgesOfBlocksWithoutText) {
    const char* before_end = "\\documentclass{article}\n\\begin{document}\nText.\n|\\end{document}\n";
    Marked m(before_end);
    EXPECT_EQ(outcome(m.text, gap::room(m.projection, m.selection)),
              "\\documentclass{article}\n\\begin{document}\nText.\n\n|\n\\end{document}\n");
    // Nothing after `\end{document}` is typeset, and the visual editor shows none of it: text typed with the
    // caret anywhere on that line or after it goes before it.
    for (const char* marked : {
             "Text.\n\\end{doc|ument}\n",
             "Text.\n\\end{document}|\n",
             "Text.\n\\end{document}\n|",
             "Text.\n\\end{document}\nNotes|\nfor later.\n",
             "Text.\n\\end{document}\nNotes\nfor later.|\n",
         })
        for (const char* line_end : {"\n", "\r\n"}) {
            const std::string text = replace_all(
                "\\documentclass{article}\n\\begin{document}\n" + std::string(marked), "\n", line_end);
            const std::string kept(Marked(text).text.substr(Marked(text).text.find("\\end{document}")));
            EXPECT_EQ(
                typing(text, "Z"),
                replace_all("\\documentclass{article}\n\\begin{document}\nText.\n\nZ|\n", "\n", line_end) +
                    kept)
                << text;
        }
    Marked input("A.\n\n\\input{chapter}\n|\nB.");
    EXPECT_EQ(gap::edge(input.projection,
                        input.projection.chunk_at(latex::projection::At{input.text.find("\\input")})),
              gap::Edge::IncludeParagraph);
    // Between two paragraphs one blank line offers no gap place, two do.
    Marked one("First.\n\nSecond.|");
    EXPECT_EQ(gap::gap_after(one.projection, 0), std::nullopt);
    Marked two("First.\n\n\nSecond.|");
    EXPECT_EQ(gap::gap_after(two.projection, 0), 7u);
    Marked selection("First.\n«\n»Second.");
    EXPECT_EQ(gap::room(selection.projection, selection.selection), std::nullopt);
}

// An environment with nothing in it yet, its `\end` on the line after its `\begin`, offers a paragraph to
// type in at the start of the `\end` line: the text gets a line of its own there, and the card stays a card.
TEST(Typing, InAnEmptyStatementTakesALineOfItsOwn) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"\\begin{theorem}\n|\\end{theorem}\n\nAfter.", "\\begin{theorem}\nW|\n\\end{theorem}\n\nAfter."},
        {"\\begin{proof}\n|\\end{proof}\n", "\\begin{proof}\nW|\n\\end{proof}\n"},
        {"\\begin{theorem}[Zorn] \\label{t:z}\n|\\end{theorem}\n",
         "\\begin{theorem}[Zorn] \\label{t:z}\nW|\n\\end{theorem}\n"},
        {"A.\n\n  \\begin{quote}\n|  \\end{quote}\n", "A.\n\n  \\begin{quote}\nW|\n  \\end{quote}\n"},
        // With text in it the paragraph ends before the `\end` line, and typing there goes on with it.
        {"\\begin{theorem}\nText|\n\\end{theorem}\n", "nothing"},
    };
    for (const auto& [marked, expected] : cases)
        for (const char* line_end : {"\n", "\r\n"}) {
            const std::string text = replace_all(marked, "\n", line_end);
            const std::string typed_text = typing(text, "W");
            const std::string wanted = expected == std::string_view("nothing")
                                           ? std::string(expected)
                                           : replace_all(expected, "\n", line_end);
            EXPECT_EQ(typed_text, wanted) << text;
            if (typed_text == "nothing")
                continue;
            Marked after(typed_text);
            const auto owner = after.projection.owner(latex::projection::At{after.selection.start});
            ASSERT_TRUE(owner) << typed_text;
            const auto view = after.projection.view(owner->chunk);
            EXPECT_TRUE(view->leaves[owner->leaf].is<projection::leaf_role::Paragraph>()) << typed_text;
            EXPECT_EQ(view->leaves[owner->leaf].text, "W") << typed_text;
        }
}

// A selection from before an empty statement to its paragraph, where the caret shows in its card, holds its
// begin and none of its end: typing, pasting or deleting over it keeps the statement whole.
TEST(Typing, OverASelectionIntoAnEmptyStatementKeepsItsBegin) {
    for (const char* line_end : {"\n", "\r\n"}) {
        const auto with = [&](std::string_view text) { return replace_all(text, "\n", line_end); };
        Marked m(with("Bef«ore.\n\n\\begin{theorem}\n»\\end{theorem}\n\nAfter."));
        const std::string kept = with("\\begin{theorem}\n\\end{theorem}\n\nAfter.");
        EXPECT_EQ(outcome(m.text, typed(m.projection, m.selection, "k")), with("Befk|\n") + kept);
        EXPECT_EQ(outcome(m.text, pasted_text(m.projection, m.selection, "a b", false)),
                  with("Befa b|\n") + kept);
        EXPECT_EQ(
            outcome(m.text, keys::delete_at(m.projection, m.selection.start, m.selection.end, false, false)),
            with("Bef|\n") + kept);
    }
}

// From a list's last item, or from a line's start, the kept `\begin` goes after the new text on a line of its
// own: written straight after it, the statement no longer began a line and showed as LaTeX.
TEST(Typing, OverASelectionIntoAnEmptyStatementFromALineStart) {
    struct Case {
        const char* marked;
        const char* typed;
    } cases[] = {
        {"\\begin{itemize}\n\\item First«.\n\\end{itemize}\n\\begin{theorem}\n»\\end{theorem}\n",
         "\\begin{itemize}\n\\item First\n\\end{itemize}\nZ|\n\\begin{theorem}\n\\end{theorem}\n"},
        {"A.\n\n«B.\n\n\\begin{theorem}\n»\\end{theorem}\n", "A.\n\nZ|\n\\begin{theorem}\n\\end{theorem}\n"},
    };
    for (const auto& [marked, typed_text] : cases)
        for (const char* line_end : {"\n", "\r\n"}) {
            const auto with = [&](std::string_view text) { return replace_all(text, "\n", line_end); };
            Marked m(with(marked));
            const std::string result = outcome(m.text, typed(m.projection, m.selection, "Z"));
            EXPECT_EQ(result, with(typed_text)) << m.text;
            // Deleting leaves the `\begin` where the selection started, at the line's start.
            const std::string deleted = outcome(
                m.text, keys::delete_at(m.projection, m.selection.start, m.selection.end, false, false));
            EXPECT_EQ(deleted, replace_all(with(typed_text), "Z|" + std::string(line_end), "|")) << m.text;
            Marked after(result);
            const auto statement =
                after.projection.chunk_at(latex::projection::At{after.text.find("\\begin{theorem}")});
            EXPECT_EQ(after.projection.chunks()[statement].span.kind, projection::ChunkKind::Environment)
                << result;
        }
}

TEST(Typing, ARoomIsFilledFromTheChunksAroundIt) {
    // The room and the rest of its caret's line lie in the chunks around it: a letter or a paste there leaves
    // the text after a key typed far above where it is, and gives the same edit as on the whole text.
    struct Case {
        const char* told;
        const char* marked;
        bool header = false;
    };
    const Case cases[] = {
        {"between paragraphs", "First.\n|\nSecond.\n"},
        {"between paragraphs, CR LF", "First.\r\n|\r\nSecond.\r\n"},
        {"before a paragraph of two lines", "First.\r\n|\r\nSecond.\r\nThird line.\r\n"},
        {"under an abstract's labels", "\\begin{abstract} \\label{a}|\nText.\n\\end{abstract}\n", true},
    };
    for (const Case& place : cases) {
        const test::MarkedText core = test::unmark(place.marked);
        const std::string eol = core.text.contains('\r') ? "\r\n" : "\n";
        std::string filler;
        for (int n = 0; n < 3000; ++n)
            filler += "Filler paragraph " + std::to_string(n) + " with words." + eol + eol;
        std::string text = filler + core.text + eol + filler;
        projection::Projection projection;
        projection.sync(1, [&] { return text; }, projection::At{0}, projection::At{0}, false);
        auto key = [&, version = std::uint64_t{1}](std::size_t at) mutable {
            projection.sync(
                ++version,
                [&] { return projection::SourceEdit(projection::At{at}, projection::At{at}, "k"); },
                projection::At{at + 1}, projection::At{at + 1}, false);
            text.insert(at, "k");
        };
        const std::size_t above = text.find("Filler paragraph 100 ") + 3;
        key(above);
        const std::size_t caret = filler.size() + 1 + core.selection.start;
        auto room = place.header ? header::room(projection, Range::at(caret))
                                 : gap::room(projection, Range::at(caret));
        ASSERT_TRUE(room) << place.told;
        // Another key above keeps the text from it on apart again, and moves the room by its letter.
        key(above);
        room = room->from(1);

        const Edit letter = insert(caret + 1, caret + 1, "N");
        const auto pasted = [](std::string& rest) {
            return [&rest](std::string_view line) {
                rest = line;
                return pasted_into_room("\\[x\\]", true, line);
            };
        };
        std::string rest;
        const std::size_t moved = projection.moved_bytes();
        const Edit typed = put_in(projection, *room, letter);
        const Edit filled = fill_room(projection, *room, pasted(rest));
        EXPECT_LE(projection.moved_bytes() - moved, 4096u) << place.told;
        std::string whole_rest;
        EXPECT_EQ(typed, put_in(text, *room, letter)) << place.told;
        EXPECT_EQ(filled, fill_room(text, *room, pasted(whole_rest))) << place.told;
        EXPECT_EQ(rest, whole_rest) << place.told;
    }
}

TEST(Typing, OverASelectionThatCutsMarkupReadsTheChunksAtItsEnds) {
    // The markup a selection cuts is kept around what replaces it, written between the line breaks before
    // the selection and the rest of its last line: the chunks at its two ends hold them, and the edit is the
    // one the whole text gives, in a cell too, where the text is kept from joining the grid.
    const char* const cases[] = {
        "Some \\emph{st«ressed words} and» more.\n",
        "Some $a^«2 + b^2$ and» more.\r\n",
        "\\begin{lemma}\r\nSta«tement.\r\n\\end{lemma}\r\nAfter» words.\r\n",
        "Before «words.\n\n\\begin{proof}\nA pro»of.\n\\end{proof}\n",
        "\\begin{tabular}{ll}\n  a\\& «b & c\\\\\n  d »& \\textbf{e} \\\\\n\\end{tabular}\n",
    };
    for (const char* marked : cases) {
        const test::MarkedText core = test::unmark(marked);
        const std::string eol = core.text.contains('\r') ? "\r\n" : "\n";
        std::string filler;
        for (int n = 0; n < 3000; ++n)
            filler += "Filler paragraph " + std::to_string(n) + " with words." + eol + eol;
        std::string text = filler + core.text + eol + filler;
        projection::Projection projection;
        projection.sync(1, [&] { return text; }, projection::At{0}, projection::At{0}, false);
        // A key typed far above keeps the text from it on apart, with the selection made.
        const std::size_t above = text.find("Filler paragraph 100 ") + 3;
        const Range selection{filler.size() + 1 + core.selection.start,
                              filler.size() + 1 + core.selection.end};
        projection.sync(
            2, [&] { return projection::SourceEdit(projection::At{above}, projection::At{above}, "k"); },
            projection::At{selection.start}, projection::At{selection.end}, false);
        text.insert(above, "k");
        ASSERT_FALSE(balance::unpaired(projection, selection.start, selection.end).empty()) << marked;

        const std::size_t moved = projection.moved_bytes();
        const auto typed_over = typed(projection, selection, "x");
        const Edit taken = balance::replace_balanced(projection, selection.start, selection.end, "");
        EXPECT_LE(projection.moved_bytes() - moved, 4096u) << marked;
        Marked whole(test::mark(text, selection));
        EXPECT_EQ(typed_over, typed(whole.projection, selection, "x")) << marked;
        EXPECT_EQ(taken, balance::replace_balanced(whole.projection, selection.start, selection.end, ""))
            << marked;
    }
}

TEST(Typing, RoomUnderTheLabelsOfAnAbstract) {
    const auto room = [](std::string_view marked) {
        Marked m(marked);
        return outcome(m.text, header::room(m.projection, m.selection));
    };
    // Text typed on the line of labels goes to a paragraph of its own at the start of the abstract's body.
    EXPECT_EQ(room("A.\n\n\\begin{abstract} \\label{a}|\nText.\n\\end{abstract}\n"),
              "A.\n\n\\begin{abstract} \\label{a}\n|\n\nText.\n\\end{abstract}\n");
    // In a label or after a comment sign there is no room to make.
    EXPECT_EQ(room("A.\n\n\\begin{abstract} \\label{a|b}\nText.\n\\end{abstract}\n"), "nothing");
    EXPECT_EQ(room("A.\n\n\\begin{abstract} \\label{a} % n|ote\nText.\n\\end{abstract}\n"), "nothing");
    // Not under a theorem's title, whose line of labels is not the abstract's.
    EXPECT_EQ(room("A.\n\n\\begin{theorem} \\label{a}|\nText.\n\\end{theorem}\n"), "nothing");
}

TEST(Pasting, ProseIsEscapedAndLatexKept) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        {"Text |here", "50% of x_1", "Text 50\\% of x\\_1|here"},
        {"Text |here", "x^2 + y_1", "Text x^2 + y_1|here"},
        {"Text |here", "Fig.~3", "Text Fig.~3|here"},
        {"Text |here", "$x_1$ costs $5", "Text $x_1$ costs \\$5|here"},
        {"Text |here", "\\emph{a}", "Text \\emph{a}|here"},
        // A heading holds one line.
        {"\\section{Ti|tle}\n", "one\ntwo\r\nthree", "\\section{Tione two three|tle}\n"},
        {"\\section{Ti|tle}\n", "\\a % c\n\\b", "\\section{Ti\\a % c\n\\b|tle}\n"},
        // Into a formula the text goes as it is.
        {"A $x|$ b", "a_b", "A $xa_b|$ b"},
        // In a gap the paste gets a paragraph of its own.
        {"First.\n|\nSecond.", "New", "First.\n\nNew|\n\nSecond."},
        // Right after a control word a space keeps the pasted word out of its name.
        {"First.\n\\par|\nSecond.", "Function", "First.\n\\par Function|\nSecond."},
        {"A $\\alpha|$ b", "b", "A $\\alphab|$ b"},
    };
    for (const auto& [marked, text, expected] : cases) {
        Marked m(marked);
        EXPECT_EQ(outcome(m.text, pasted_text(m.projection, m.selection, text, false)), expected) << marked;
    }
}

// LaTeX whose last line ends in a comment, as a line copied from a paragraph of a thesis, ends it before the
// words that follow on the line where it goes, which it would otherwise take into the comment.
TEST(Pasting, ACommentThatEndsTheTextEndsBeforeTheRestOfTheLine) {
    struct Case {
        const char* marked;
        const char* text;
        const char* expected;
    } cases[] = {
        {"\\begin{itemize}\n\\item First| item\n\\end{itemize}\n", "by~\\ref{a} so % note",
         "\\begin{itemize}\n\\item Firstby~\\ref{a} so % note\n| item\n\\end{itemize}\n"},
        // In the file's own line breaks.
        {"Text |here\r\nmore", "$x$ a\n\\b % c", "Text $x$ a\r\n\\b % c\r\n|here\r\nmore"},
        // A heading holds one line, but a comment in it ends as one does anywhere.
        {"\\section{Ti|tle}\n", "\\a % c", "\\section{Ti\\a % c\n|tle}\n"},
        // With nothing after it on its line, or no comment, it stays as it was.
        {"\\begin{itemize}\n\\item First item| \n\\end{itemize}\n", "\\ref{a} % note",
         "\\begin{itemize}\n\\item First item\\ref{a} % note| \n\\end{itemize}\n"},
        {"Text |here", "\\ref{a} costs 50\\%", "Text \\ref{a} costs 50\\%|here"},
        {"Text |here", "a % c\n\\b", "Text a % c\n\\b|here"},
        // Into a formula, a display or a block shown as source it goes as it is, its comment ended all the
        // same.
        {"A $x|y$ b", "\\alpha % c", "A $x\\alpha % c\n|y$ b"},
        {"\\[ x|y \\]\n", "\\alpha % c", "\\[ x\\alpha % c\n|y \\]\n"},
        {"\\begin{center}\nx|y\n\\end{center}\n", "\\a % c",
         "\\begin{center}\nx\\a % c\n|y\n\\end{center}\n"},
        // In a table cell "%" is written escaped, so that it leaves the row's end alone, and no line break
        // parts the row.
        {"\\begin{tabular}{ll}\na & b| \\\\\nc & d \\\\\n\\end{tabular}\n", "\\alpha % c",
         "\\begin{tabular}{ll}\na & b\\alpha \\% c| \\\\\nc & d \\\\\n\\end{tabular}\n"},
        {"\\begin{tabular}{ll}\na & b| \\\\\n\\end{tabular}\n", "\\a % c\n\\b",
         "\\begin{tabular}{ll}\na & b\\a \\% c \\b| \\\\\n\\end{tabular}\n"},
        // Where a comment stands already, or where "%" is only itself, nothing changes.
        {"Text % see |here", "a % b", "Text % see a % b|here"},
        {"A \\verb+x«»y+ b", "\\p % q", "A \\verb+x\\p % q|y+ b"},
        {"See \\url{a|b} now", "x%20y", "See \\url{ax%20y|b} now"},
        {"Text |, here", "\\href{a%20b}{c}", "Text \\href{a%20b}{c}|, here"},
        {"Text |, here", "\\verb+50%+", "Text \\verb+50%+|, here"},
        {"\\begin{verbatim}\nx|y\n\\end{verbatim}\n", "a % b",
         "\\begin{verbatim}\nxa % b|y\n\\end{verbatim}\n"},
    };
    for (const auto& [marked, text, expected] : cases) {
        Marked m(marked);
        EXPECT_EQ(outcome(m.text, pasted_text(m.projection, m.selection, text, true)), expected) << marked;
    }
}

// A cut from prose into a list's first item or a theorem's first line, pasted back where it was, gives the
// text as it was: one list, one theorem, not a second closed before the first.
TEST(Pasting, ACutPastedBackGoesOnIntoTheEnvironmentItCut) {
    const char* texts[] = {
        "Text «the list\nover lines.\n\\begin{itemize}\n\\item First» item\n\\item B\n\\end{itemize}\n",
        "Text.\n\nBefore «the list.\n\n\\begin{enumerate}\n  \\item First» item\n\\end{enumerate}\n",
        "Intro «text\n\\begin{lemma}[Name]\\label{l}\nLet» $x$ be.\n\\end{lemma}\n",
        "Text «the list\n\\begin{itemize}\n\\item First item »here\n\\end{itemize}\n",
        "Intro «text\r\n\\begin{proof}\r\nBy »\\ref{a}.\r\n\\end{proof}\r\n",
        // From inside to past the end.
        "Text.\n\\begin{itemize}\n\\item First «item here\n\\item Second\n\\end{itemize}\nAfter» the list.\n",
        "\\begin{proof}\r\nAll «of it.\r\n\\end{proof}\r\nThen» more.\r\n",
        // Cuts that start at a line's start.
        "Text.\n«Before the list.\n\\begin{itemize}\n\\item First» item\n\\end{itemize}\n",
        "Text.\n\n«Before the list.\n\\begin{itemize}\n\\item First» item\n\\end{itemize}\n",
        "Text.\r\n«Before.\r\n\\begin{lemma}\\label{l}\r\nLet» $x$ be.\r\n\\end{lemma}\r\n",
        "\\begin{itemize}\n\\item First\n\\item «Second\n\\end{itemize}\nAfter» the list.\n",
        "\\begin{itemize}\n\\item First\n«\\item Second\n\\end{itemize}\nAfter» the list.\n",
        "Text.\n\\begin{itemize}\n\\item First «item\n\\end{itemize}\n»After the list.\n",
    };
    for (const char* marked : texts) {
        Marked m(marked);
        const std::string clip = balance::fragment(m.projection, m.selection.start, m.selection.end);
        const std::string cut =
            outcome(m.text, keys::delete_at(m.projection, m.selection.start, m.selection.end, false, false));
        Marked left(cut);
        const std::string pasted =
            outcome(left.text, pasted_text(left.projection, left.selection, clip, true));
        std::string expected = m.text;
        expected.insert(m.selection.end, "|");
        EXPECT_EQ(pasted, expected) << marked;
    }
    // Before another list of that kind, or where the opening is not the fragment's, the paste stands alone.
    Marked other("Text |\n\\begin{itemize}\n\\item B\n\\end{itemize}\n");
    EXPECT_EQ(
        outcome(other.text, pasted_text(other.projection, other.selection,
                                        "\\begin{itemize}[x]\n\\item A\n\\end{itemize}", true)),
        "Text \\begin{itemize}[x]\n\\item A\n\\end{itemize}|\n\\begin{itemize}\n\\item B\n\\end{itemize}\n");
}

TEST(Typing, BeforeCompositionTakesOutAnUnbalancedSelection) {
    Marked m("A \\textbf{bo«ld} af»ter");
    EXPECT_EQ(outcome(m.text, before_composition(m.projection, m.selection, "k")), "A \\textbf{bo}|ter");
    Marked plain("Plain «te»xt");
    EXPECT_EQ(before_composition(plain.projection, plain.selection, "k"), std::nullopt);
}

/// The text after typing `keys` one at a time from the marked caret, each key through the rules as the visual
/// editor types it, and written as it stands where the rules let it be.
std::string keyed(std::string_view marked, std::string_view keys) {
    std::string text(marked);
    for (const char key : keys) {
        Marked m(text);
        const std::string_view typed_key(&key, 1);
        const auto prose = special::in_prose(m.projection, m.selection, typed_key);
        const std::string written = prose ? *prose : std::string(typed_key);
        const auto edit = typed(m.projection, m.selection, written, special::AfterName::Name);
        text = outcome(m.text, edit ? *edit : insert(m.selection.start, m.selection.end, written));
    }
    return text;
}

// A formula typed in a table's cell comes out as the same keys give it in a paragraph: the backslash and the
// letters after it make one command, and the dollar after a superscript closes the formula.
TEST(Typing, AFormulaInACellAsInAParagraph) {
    EXPECT_EQ(keyed("\\begin{tabular}{lc}\na & delta| \\\\\n\\end{tabular}\n", " $\\alpha^2$ x"),
              "\\begin{tabular}{lc}\na & delta \\(\\alpha^{2} \\) x| \\\\\n\\end{tabular}\n");
    EXPECT_EQ(keyed("\\begin{tabular}{lc}\na & b| \\\\\n\\end{tabular}\n", "$\\frac{1}{n}$ c"),
              "\\begin{tabular}{lc}\na & b\\(\\frac{1}{n} \\) c| \\\\\n\\end{tabular}\n");
    // Braces typed for a script, and the brace that closes it after a command's name.
    EXPECT_EQ(keyed("\\begin{tabular}{lc}\na & b| \\\\\n\\end{tabular}\n", " $a_{12}^3$ $e^{i\\pi}$ c"),
              "\\begin{tabular}{lc}\na & b \\(a_{12}^{3}\\) \\(e^{i\\pi}\\) c| \\\\\n\\end{tabular}\n");
    EXPECT_EQ(keyed("After.| z\n", " $\\alpha^2$ x"), "After. $\\alpha^2$ x| z\n");
}

}  // namespace
}  // namespace quorbin::latex::rules
