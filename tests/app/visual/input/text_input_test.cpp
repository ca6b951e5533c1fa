#include "app/visual/editor/motion.h"
#include "app/visual/input/text_input.h"
#include "editor_fixture.h"
#include "tamsi/base/input/actions.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace quorbin::application::visual {
namespace {

using editor::VisualEditor;

class VisualTextInput : public testing::EditorFixture {
protected:
    void compose(std::string_view text) {
        act([&](VisualEditor& self, Context& window) {
            self.replace_and_mark_text_in_range(std::nullopt, text, std::nullopt, window);
        });
    }
    void commit(std::string_view text, std::optional<Utf16Range> range = std::nullopt) {
        act([&](VisualEditor& self, Context& window) { self.replace_text_in_range(range, text, window); });
    }
};

TEST_F(VisualTextInput, TypingGoesThroughTheRulesAsTheSourceOfProse) {
    open_paper(testing::article("Hello world."));
    caret_at("world", 5);
    type("50% & \"more\"");
    EXPECT_EQ(value(), testing::article("Hello world50\\% \\& ``more''."));
    EXPECT_EQ(selection().start, value().find("''.") + 2);
}

// What is typed into a formula opened in prose, a title or an emphasis is its source; the prose after the
// formula is escaped again.
TEST_F(VisualTextInput, AFormulaTypedInTextKeepsItsSource) {
    open_paper(testing::article("\\section{Intro}\nHello world.\n\nSome \\emph{word} here."));
    for (const std::string_view place : {"world", "Intro", "word"}) {
        caret_at(place, place.size());
        type(" $q^2_i\\&x$ a_b");
    }
    EXPECT_EQ(value(),
              testing::article("\\section{Intro $q^2_i\\&x$ a\\_b}\nHello world $q^2_i\\&x$ a\\_b.\n\n"
                               "Some \\emph{word $q^2_i\\&x$ a\\_b} here."));
}

// Typed at the end of the prose before a formula set between a paragraph's lines, or a proof's, and at the
// start of the prose after it, words and spaces go where the caret is: a space typed before a formula begun
// on the line was hidden there, the caret went on to the formula's start, and the next word was glued to it.
TEST_F(VisualTextInput, TextTypedBesideAFormulaInAParagraphGoesWhereTheCaretIs) {
    const auto paper = [](std::string_view before, std::string_view after, std::string_view then,
                          std::string_view proof) {
        return testing::article(fmt::format(
            "We argue as follows{} \\begin{{equation}} a = b \\end{{equation}} {}and so on.\n\n"
            "Then we have{}\r\n\\begin{{align}} x \\end{{align}}\r\nhence.\n\n"
            "\\begin{{proof}}\nIt holds{} \\begin{{equation}} u \\end{{equation}} so.\n\\end{{proof}}",
            before, after, then, proof));
    };
    open_paper(paper("", "", "", ""));
    caret_at("follows", 7);
    type(", so");
    caret_at("and so", 0);
    type("thus ");
    caret_at("have", 4);
    type(" so");
    caret_at("holds", 5);
    type(" as follows");
    EXPECT_EQ(value(), paper(", so", "thus ", " so", " as follows"));
}

// Home on a labelled item's line, from its text or from inside its label, and typing: the letter goes into
// the item's text where the marker shows the label, else into the label; never between \item and the "[",
// where it would end the label. Undo gives the list back.
TEST_F(VisualTextInput, TypingAfterHomeOnALabelledItemKeepsItsLabel) {
    struct Case {
        std::string_view list;
        std::string_view item;
        std::string_view typed;
    };
    const Case cases[] = {
        {"enumerate", "\\item[(ii)] text", "\\item[(ii)] Ztext"},
        {"enumerate", "\\item[$\\bullet$] text", "\\item[Z$\\bullet$] text"},
        {"itemize", "\\item[\\textbf{(a)}] text", "\\item[Z\\textbf{(a)}] text"},
        {"itemize", "\\item[] text", "\\item[Z] text"},
        {"description", "\\item[Term] text", "\\item[ZTerm] text"},
    };
    const auto paper = [](std::string_view list, std::string_view item) {
        return testing::article(
            fmt::format("\\begin{{{0}}}\r\n\\item one\r\n{1}\r\n\\end{{{0}}}", list, item));
    };
    for (const auto& one : cases) {
        for (const bool in_label : {false, true}) {
            const std::string_view from = in_label ? "label" : "text";
            open_paper(paper(one.list, one.item));
            caret_at("] text", in_label ? 0 : 2);
            redraw();
            dispatch(tamsi::base::input::MoveHome{});
            redraw();
            type("Z");
            // From inside a folded label, Home stays in it: the label is shown in its brackets.
            const bool folded_from_label = one.item.starts_with("\\item[(") && in_label;
            const std::string expected(folded_from_label ? "\\item[Z(ii)] text" : one.typed);
            EXPECT_EQ(value(), paper(one.list, expected)) << one.item << " from " << from;
            undo();
            EXPECT_EQ(value(), paper(one.list, one.item)) << one.item << " from " << from;
            editor = {};
        }
    }
}

// A command typed where the text begins, before a \label that the view hides: its backslash stays apart from
// the label's, so the label is kept, where the two backslashes read as a line break followed by the text
// "label{...}", and the command went on after the break.
TEST_F(VisualTextInput, ACommandTypedBeforeAHiddenLabelKeepsTheLabel) {
    struct Case {
        std::string_view body;
        std::string_view at;
        std::string_view typed;
        std::string_view expected;
    };
    const Case cases[] = {
        {"\\begin{itemize}\r\n\\item one\r\n\\item\\label{it:c} Fourth item\r\n\\end{itemize}", "Fourth",
         "\\item[zz] ",
         "\\begin{itemize}\r\n\\item one\r\n\\item\\item[zz] \\label{it:c} Fourth item\r\n\\end{itemize}"},
        {"\\label{p:a}Some text.\r\n\r\nMore.", "Some", "\\noindent ",
         "\\noindent \\label{p:a}Some text.\r\n\r\nMore."},
        {"\\begin{theorem}\r\n\\label{t:a}Every map.\r\n\\end{theorem}", "Every", "\\emph",
         "\\begin{theorem}\r\n\\emph\\label{t:a}Every map.\r\n\\end{theorem}"},
    };
    const auto paper = [](std::string_view body) {
        return "\\documentclass{article}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}\n" +
               std::string(body) + "\n\\end{document}\n";
    };
    for (const auto& one : cases) {
        open_paper(paper(one.body));
        caret_at(one.at, 0);
        redraw();
        dispatch(tamsi::base::input::MoveHome{});
        redraw();
        type(one.typed);
        EXPECT_EQ(value(), paper(one.expected)) << one.body;
        editor = {};
    }
}

// A percent sign typed into a formula, being typed or closed, is the sign: as a comment it would hide the
// formula's closing dollar and the rest of the line.
TEST_F(VisualTextInput, APercentSignTypedInAFormulaIsTheSign) {
    open_paper(testing::article("Hello world.\n\nA $x+y$ here."));
    caret_at("world", 5);
    type(" $q%x$ rest");
    caret_at("x+y", 3);
    type("%");
    EXPECT_EQ(value(), testing::article("Hello world $q\\%x$ rest.\n\nA $x+y\\%$ here."));
}

// As in the source editor, a run of typing is one undo step, with what the rules escaped or curled in it; a
// paragraph break is one of its own.
TEST_F(VisualTextInput, ARunOfTypingWithItsEscapesIsOneUndoStep) {
    open_paper(testing::article("Hello world."));
    caret_at("world", 5);
    type("' 5% & a_b #x \"quoted\" '");
    EXPECT_NE(value(), testing::article("Hello world."));
    undo();
    EXPECT_EQ(value(), testing::article("Hello world."));

    caret_at("world.", 6);
    dispatch(tamsi::base::input::Enter{});
    type("Hello");
    EXPECT_EQ(value(), testing::article("Hello world.\n\nHello"));
    undo();
    EXPECT_EQ(value(), testing::article("Hello world.\n\n"));
    undo();
    EXPECT_EQ(value(), testing::article("Hello world."));
}

// TeX sets a run of blanks as one space, and so does the view. Blanks typed beside the one shown stay in the
// source, where they set nothing more, and the caret stays just past the shown space: the words typed next
// stand where it shows, apart from the word after the run, on the same line. Undo and redo give each text
// back byte for byte.
TEST_F(VisualTextInput, WordsTypedAfterSeveralBlanksStandWhereTheCaretShows) {
    struct Case {
        std::string_view body;  // '|' is the caret
        std::string_view typed;
        std::string_view expected;
    };
    const std::vector<Case> cases{
        {"Then the following| hold.", " Y", "Then the following Y hold."},
        {"Then the following| hold.", "  Y", "Then the following Y  hold."},
        {"Then the following| hold.", "   Y", "Then the following Y   hold."},
        {"Then| the following hold.", "  (see below)", "Then (see below)  the following hold."},
        {"Then the following  |  hold.", "Y", "Then the following Y   hold."},
        // At a line's end, the break is folded into the shown space too, and the caret stays on its line.
        {"Then the following hold.|\nNext line.", "  Y", "Then the following hold. Y \nNext line."},
        {"Then the following hold.|\r\nNext line.", "  Y", "Then the following hold.  Y\r\nNext line."},
        {"Then the following hold.|\r\nNext line.", "  Y Z", "Then the following hold.  Y Z\r\nNext line."},
        {"Then the following hold.| % a note\nNext line.", "  Y",
         "Then the following hold. Y  % a note\nNext line."},
        {"See \\ref{sec:a}| now.", "  Y", "See \\ref{sec:a} Y  now."},
        {"\\begin{itemize}\n\\item First| word here.\n\\end{itemize}", "  Y",
         "\\begin{itemize}\n\\item First Y  word here.\n\\end{itemize}"},
        {"\\begin{theorem}\r\nThen the following| hold.\r\n\\end{theorem}", "  Y",
         "\\begin{theorem}\r\nThen the following Y  hold.\r\n\\end{theorem}"},
    };
    for (const Case& c : cases) {
        std::string body(c.body);
        const std::size_t at = body.find('|');
        body.erase(at, 1);
        const std::string paper = testing::article(body);
        editor = {};
        open_paper(paper);
        caret_at(body.substr(0, at), at);
        type(c.typed);
        EXPECT_EQ(value(), testing::article(c.expected)) << c.body << " + '" << c.typed << "'";
        const std::string typed = value();
        for (std::size_t i = 0; i < 12 && value() != paper; ++i)
            undo();
        EXPECT_EQ(value(), paper) << c.body;
        for (std::size_t i = 0; i < 12 && value() != typed; ++i)
            act([](VisualEditor& self, Context& window) { self.history(false, window); });
        EXPECT_EQ(value(), typed) << c.body;
    }
}

// Before another paragraph, the first letter typed after Enter also writes the paragraph break after it: the
// letters are still one step, apart from the Enter, in lines that end in LF or in CR LF.
TEST_F(VisualTextInput, TypingANewParagraphBeforeAnotherIsOneUndoStep) {
    const std::string paper = testing::article("Hello world.\n\nNext one.\r\n\r\nLast one.");
    open_paper(paper);
    for (const auto& [paragraph, end] : {std::pair{"world.", "\n"}, std::pair{"Next one.", "\r\n"}}) {
        caret_at(paragraph, std::string_view(paragraph).size());
        dispatch(tamsi::base::input::Enter{});
        const std::string entered = value();
        type("Hello");
        const std::string written = std::string(paragraph) + end + end + "Hello" + end + end;
        EXPECT_NE(value().find(written), std::string::npos) << value();
        undo();
        EXPECT_EQ(value(), entered);
        undo();
        EXPECT_EQ(value(), paper);
    }
}

// A formula with the caret in it is shown as its LaTeX, and the caret after its closing delimiter is drawn
// there: what is typed goes there too, not into the paragraph below.
TEST_F(VisualTextInput, TextGoesWhereTheCaretIsDrawnAfterAFormulasSource) {
    open_paper(
        testing::article("Before it,\n$$\nV_\\alpha = 1\n$$\nNote that it holds.\n\nAnd\n\\[\nW = 2\n\\]\n"
                         "So it goes."));
    for (const std::string after : {"$$\nNote", "\\]\nSo"}) {
        caret_at(after, 2);
        redraw();
        type("J");
        EXPECT_NE(value().find(after.substr(0, 2) + "J" + after.substr(2)), std::string::npos) << value();
    }
}

// A brace typed after a command name pairs even before a word, so that the word does not fall into the
// argument; the closing brace typed later steps over the one that is there.
TEST_F(VisualTextInput, ABraceTypedBeforeAWordPairs) {
    open_paper(testing::article("A neighbourhood of it."));
    caret_at("neighbourhood");
    type("\\emph{");
    EXPECT_EQ(value(), testing::article("A \\emph{}neighbourhood of it."));
    type("open}");
    EXPECT_EQ(value(), testing::article("A \\emph{open}neighbourhood of it."));
}

TEST_F(VisualTextInput, ADeadKeyCommitIsTypedAsTheLetterAlone) {
    open_paper(testing::article("Caf here."));
    caret_at("Caf", 3);
    compose("´");
    EXPECT_EQ(value(), testing::article("Caf´ here."));
    EXPECT_TRUE(source->marked_range());

    commit("é");
    EXPECT_EQ(value(), testing::article("Café here."));
    EXPECT_FALSE(source->marked_range());
    EXPECT_EQ(selection().start, value().find("é") + 2);
    // The accent was taken back, so one undo leaves no trace of the composition.
    undo();
    EXPECT_EQ(value(), testing::article("Caf here."));
}

TEST_F(VisualTextInput, ALongerCommitReplacesTheMarkedText) {
    open_paper(testing::article("Word here."));
    caret_at("Word", 4);
    compose("ni");
    compose("nihon");
    commit("日本");
    EXPECT_EQ(value(), testing::article("Word日本 here."));
    EXPECT_FALSE(editor->composing);
}

// A composition after Select All replaces the whole file, as a key typed there does, and not the selection
// between the first and the last letter shown, which keeps the markup around it.
TEST_F(VisualTextInput, ACompositionAfterSelectAllReplacesTheWholeFile) {
    const std::string chapter =
        "\\chapter{Weak}\\label{ch:1}\n\nText.\n\\begin{proof}\nBy it.\n\\end{proof}\n";
    open_paper(chapter);
    for (const auto& [composed, committed] : {std::pair{"nihon", "日本"}, std::pair{"´", "é"}}) {
        dispatch(tamsi::base::input::SelectAll{});
        ASSERT_LT(0u, selection().start);
        compose(composed);
        commit(committed);
        EXPECT_EQ(value(), committed);
        undo();
        EXPECT_EQ(value(), chapter);
    }
}

TEST_F(VisualTextInput, ACompositionInATableCellKeepsTheGrid) {
    open_paper(testing::article("\\begin{tabular}{ll}\na & b \\\\\nc & d\n\\end{tabular}"));
    caret_at("a &", 1);
    compose("A");
    compose("A&B");
    commit("A&B");
    EXPECT_EQ(value(), testing::article("\\begin{tabular}{ll}\naA\\&B & b \\\\\nc & d\n\\end{tabular}"));
}

TEST_F(VisualTextInput, ACompositionInAGapGetsARoomOfItsOwn) {
    open_paper(testing::article("One.\n\n\nTwo."));
    const auto gap = motion::gap(editor->projection,
                                 editor->projection.chunk_at(latex::projection::At{value().find("One")}));
    ASSERT_TRUE(gap);
    select(*gap, *gap);
    compose("ñ");
    const auto marked = source->marked_range();
    ASSERT_TRUE(marked);
    EXPECT_EQ(value().substr(marked->start, marked->size()), "ñ");
    EXPECT_NE(value().find("One.\n\nñ"), std::string::npos) << value();
    EXPECT_NE(value().find("ñ\n\nTwo."), std::string::npos) << value();
}

TEST_F(VisualTextInput, ARangeOtherThanTheMarkedOneMovesTheSelectionFirst) {
    open_paper(testing::article("One two."));
    const std::size_t two = value().find("two");
    const Utf16Range units = input::utf16(*source, Range::sized(two, 3));
    commit("six", units);
    EXPECT_EQ(value(), testing::article("One six."));
    // Past the text's end, offsets are its end.
    EXPECT_EQ(input::bytes(*source, {Utf16{5}, Utf16{100000}}), (Range{5, value().size()}));
    EXPECT_EQ(input::utf16(*source, Range::at(100000)).start, Utf16{value().size()});
}

TEST_F(VisualTextInput, TheCandidateWindowOpensAtTheCaret) {
    open_paper(testing::article("Hello world."));
    caret_at("world");
    redraw();
    const auto caret = editor->caret_bounds();
    ASSERT_TRUE(caret);
    act([&](VisualEditor& self, Context& window) {
        EXPECT_EQ(self.bounds_for_range({Utf16{0}, Utf16{1}}, {}, window), caret);
        self.set_selected_text_range({Utf16{0}, Utf16{3}}, window);
    });
    EXPECT_EQ(selection().start, value().find("world"));
}

// A dead key followed by a letter leaves the document as typing that letter would, wherever the caret is, and
// one undo takes it all back.
TEST_F(VisualTextInput, ADeadKeyCommitEqualsDirectTypingEverywhere) {
    struct Case {
        const char* name;
        std::string paper;
        std::string_view needle;
        std::size_t offset;
        bool gap;
    };
    const Case cases[] = {
        {"paragraph", testing::article("Caf here."), "Caf", 3, false},
        {"table cell", testing::article("\\begin{tabular}{ll}\na & b \\\\\nc & d\n\\end{tabular}"), "a &", 1,
         false},
        {"heading", testing::article("\\section{Caf}\nText."), "Caf}", 3, false},
        {"list item", testing::article("\\begin{itemize}\n\\item Caf\n\\end{itemize}"), "Caf", 3, false},
        {"gap", testing::article("One.\n\n\nTwo."), "One", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor = {};
        const auto place = [&] {
            if (!c.gap)
                return caret_at(c.needle, c.offset);
            const auto gap = motion::gap(
                editor->projection, editor->projection.chunk_at(latex::projection::At{value().find("One")}));
            ASSERT_TRUE(gap);
            select(*gap, *gap);
        };
        open_paper(c.paper);
        place();
        type("é");
        const std::string typed = value();
        EXPECT_NE(typed.find("é"), std::string::npos) << typed;
        undo();
        ASSERT_EQ(value(), c.paper);

        place();
        compose("´");
        commit("é");
        EXPECT_EQ(value(), typed);
        EXPECT_FALSE(source->marked_range());
        undo();
        EXPECT_EQ(value(), c.paper);
    }
}

}  // namespace
}  // namespace quorbin::application::visual
