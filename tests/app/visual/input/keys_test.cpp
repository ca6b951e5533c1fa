#include "app/visual/editor/actions.h"
#include "editor_fixture.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/input/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorbin::application::visual {
namespace {

namespace input = tamsi::base::input;
using editor::VisualEditor;

using VisualKeys = testing::EditorFixture;

TEST_F(VisualKeys, LeftAndRightCollapseASelectionAndShiftExtendsIt) {
    open_paper(testing::article("Hello wide world."));
    select("wide");
    const std::size_t wide = value().find("wide");
    dispatch(input::MoveLeft{});
    EXPECT_EQ(selection().range(), Range::at(wide));
    select("wide");
    dispatch(input::MoveRight{});
    EXPECT_EQ(selection().range(), Range::at(wide + 4));
    select("wide");
    dispatch(tamsi::base::SelectLeft{});
    EXPECT_EQ(selection().range(), (Range{wide, wide + 3}));
    dispatch(input::MoveToNextWord{});
    EXPECT_TRUE(selection().empty());
    EXPECT_GT(selection().start, wide + 3);
}

TEST_F(VisualKeys, TheDocumentsStartIsTheBodysFirstStop) {
    open_paper(testing::article("Hello world."));
    caret_at("world");
    dispatch(input::MoveToStart{});
    EXPECT_EQ(selection().range(), Range::at(value().find("Hello")));
    act([](VisualEditor& self, Context&) { self.goal = motion::Goal::column(12); });
    dispatch(input::SelectAll{});
    // The whole file was asked for, and the column goal stays.
    EXPECT_LE(selection().start, value().find("Hello"));
    EXPECT_GE(selection().end, value().find("world."));
    EXPECT_EQ(editor->goal, motion::Goal::column(12));
}

// Select All asks for the whole file; its ends then lie on the first and the last letter shown, inside a
// chapter's title and before the end of the proof that closes the file. What replaces it takes the whole
// file, where it kept the title's braces and the proof around the new text; a selection moved since, even
// one key's worth, keeps the markup it cuts.
TEST_F(VisualKeys, SelectAllThenTypingOrDeletingReplacesTheWholeFile) {
    const std::string chapter =
        "\\chapter{Weak}\\label{ch:1}\r\n\r\nText $x$.\r\n\\begin{proof}\r\nBy \\ref{a}.\r\n\\end{proof}\r\n";
    open_paper(chapter);
    dispatch(input::SelectAll{});
    ASSERT_LT(0u, selection().start);
    act([](VisualEditor& self, Context& window) { self.type_text("x", window); });
    EXPECT_EQ(value(), "x");
    undo();
    EXPECT_EQ(value(), chapter);
    dispatch(input::SelectAll{});
    dispatch(input::Backspace{});
    EXPECT_EQ(value(), "");
    undo();
    EXPECT_EQ(value(), chapter);
    dispatch(input::SelectAll{});
    dispatch(tamsi::base::SelectLeft{});
    act([](VisualEditor& self, Context& window) { self.type_text("x", window); });
    EXPECT_EQ(value(), "\\chapter{}x\r\n\\begin{proof}\r\n.\r\n\\end{proof}\r\n");
}

// Emptied, a file keeps the line ends it was read with: what is pasted or typed into it takes those, where it
// took line feeds for want of a line end around it. The user who cuts all and pastes it back changed no line.
TEST_F(VisualKeys, AFileEmptiedKeepsItsLineEnds) {
    const std::string chapter =
        "\\chapter{Weak}\r\n\r\nText $x$.\r\n\\begin{proof}\r\nBy it.\r\n\\end{proof}\r\n";
    // As a file is opened in the source editor that the visual editor shows.
    const auto open = [&](const std::string& paper) {
        update([&](Context&) {
            source.update([&](input::InputBaseState& state) {
                state.change_text(input::TextReplacement::whole(paper), input::ChangeOptions::start_over());
            });
            editor.update([](VisualEditor& self) { self.file_opened(true, editor::SyncReason::Fresh); });
        });
        redraw();
    };
    const auto paste = [&](std::string_view text) {
        desktop().clipboard = ClipboardItem::from_text(std::string(text));
        dispatch(input::Paste{});
    };
    const auto history = [&](bool undo) {
        act([&](VisualEditor& self, Context& window) { self.history(undo, window); });
    };
    struct Case {
        const char* name;
        std::function<void()> refill;
        std::string expected;
    };
    const Case cases[] = {
        {"cut and pasted back", [&] { dispatch(input::Paste{}); }, chapter},
        {"lines from elsewhere", [&] { paste("One.\n\nTwo."); }, "One.\r\n\r\nTwo."},
        {"typed with Enter",
         [&] {
             act([](VisualEditor& self, Context& window) {
                 self.type_text("x", window);
                 self.enter(false, false, window);
                 self.type_text("y", window);
             });
         },
         "x\r\n\r\ny"},
        {"undone and done again",
         [&] {
             history(true);
             ASSERT_EQ(value(), chapter);
             history(false);
             ASSERT_EQ(value(), "");
             paste("One.\nTwo.");
         },
         "One.\r\nTwo."},
    };
    open_paper(chapter);
    for (const auto& [name, refill, expected] : cases) {
        SCOPED_TRACE(name);
        open(chapter);
        dispatch(input::SelectAll{});
        dispatch(input::Cut{});
        ASSERT_EQ(value(), "");
        refill();
        EXPECT_EQ(value(), expected);
    }

    // A file read with line feeds, or with no line end, takes line feeds.
    for (const std::string paper : {"One.\nTwo.\n", "One."}) {
        SCOPED_TRACE(paper);
        open(paper);
        dispatch(input::SelectAll{});
        dispatch(input::Cut{});
        paste("A.\nB.");
        EXPECT_EQ(value(), "A.\nB.");
    }
}

// The preamble's row stands above the body's first stop: going to the start from far below shows that row
// whole, not cut by the top of the view, with Shift too.
TEST_F(VisualKeys, GoingToTheStartShowsTheTopAndThePreamble) {
    std::string body;
    for (int paragraph = 0; paragraph < 80; ++paragraph)
        body += "Paragraph " + std::to_string(paragraph) + " of the long paper.\n\n";
    open_paper(
        "\\documentclass{article}\n\\usepackage{amsmath}\n\\usepackage{graphicx}\n\\begin{document}\n" +
        body + "\\end{document}\n");
    const ListOffset top{0, 0};
    for (const AnyAction& to_start :
         std::initializer_list<AnyAction>{input::MoveToStart{}, input::SelectToStart{}}) {
        dispatch(input::MoveToEnd{});
        redraw();
        ASSERT_NE(editor->rows.logical_scroll_top(), top);
        dispatch(to_start);
        redraw();
        EXPECT_EQ(editor->rows.logical_scroll_top(), top) << to_start.action_name();
        EXPECT_EQ(selection().start, value().find("Paragraph 0")) << to_start.action_name();
    }
}

TEST_F(VisualKeys, EnterSplitsAParagraph) {
    open_paper(testing::article("Hello world."));
    caret_at("world");
    dispatch(input::Enter{});
    EXPECT_EQ(value(), testing::article("Hello \n\nworld."));
}

// Backspace right after Enter gives back the bytes, where a word was split too, which joining two
// paragraphs could not tell from two written so; each of the two keys is one undo step.
TEST_F(VisualKeys, BackspaceRightAfterEnterGivesTheTextBack) {
    struct Case {
        std::string_view body;
        std::string_view at;
        std::size_t into;
    };
    for (const Case& c : {
             Case{"Hello world.", "world", 2},
             Case{"One two\nthree four.\n", "three", 3},
             Case{"One two\r\nthree four.\r\n", "three", 3},
             Case{"  One two\r\n  three four.\r\n", "three", 0},
             Case{"\\begin{itemize}\r\n  \\item One two\r\n\\end{itemize}", "two", 1},
         }) {
        const std::string paper = testing::article(c.body);
        editor = {};
        open_paper(paper);
        caret_at(c.at, c.into);
        dispatch(input::Enter{});
        const std::string split = value();
        ASSERT_NE(split, paper) << c.body;
        dispatch(input::Backspace{});
        EXPECT_EQ(value(), paper) << c.body;
        EXPECT_EQ(selection().range(), Range::at(paper.find(c.at) + c.into)) << c.body;
        undo();
        EXPECT_EQ(value(), split) << c.body;
        undo();
        EXPECT_EQ(value(), paper) << c.body;
    }

    // Enter twice: in a paragraph the second writes nothing, and the first Backspace gives back nothing,
    // where the second would otherwise have taken the letter before the caret; in a list item it writes an
    // empty item. Either way two Backspaces give back both.
    struct Twice {
        Case place;
        bool second_writes;
    };
    for (const auto& [c, second_writes] : {
             Twice{{"Hello world.", "world", 2}, false},
             Twice{{"\\begin{itemize}\r\n  \\item One two\r\n\\end{itemize}", "two", 1}, true},
         }) {
        const std::string paper = testing::article(c.body);
        editor = {};
        open_paper(paper);
        caret_at(c.at, c.into);
        dispatch(input::Enter{});
        const std::string split = value();
        dispatch(input::Enter{});
        ASSERT_EQ(value() != split, second_writes) << c.body;
        dispatch(input::Backspace{});
        EXPECT_EQ(value(), split) << c.body;
        dispatch(input::Backspace{});
        EXPECT_EQ(value(), paper) << c.body;
        EXPECT_EQ(selection().range(), Range::at(paper.find(c.at) + c.into)) << c.body;
    }

    // Once the text has changed since, Backspace joins the paragraphs as it would any two.
    editor = {};
    open_paper(testing::article("Hello world."));
    caret_at("world", 2);
    dispatch(input::Enter{});
    type("x");
    dispatch(input::Backspace{});
    dispatch(input::Backspace{});
    EXPECT_EQ(value(), testing::article("Hello wo\nrld."));

    // An Enter that wrote nothing leaves nothing for a Backspace once the caret has gone and come back:
    // Backspace then joins the paragraphs as it does with no Enter before it.
    const std::string two = testing::article("One two.\n\nThree four.");
    editor = {};
    open_paper(two);
    caret_at("Three");
    dispatch(input::Backspace{});
    const std::string joined = value();
    ASSERT_NE(joined, two);
    editor = {};
    open_paper(two);
    caret_at("Three");
    dispatch(input::Enter{});
    ASSERT_EQ(value(), two);
    dispatch(input::MoveRight{});
    dispatch(input::MoveLeft{});
    dispatch(input::Backspace{});
    EXPECT_EQ(value(), joined);
}

// Enter at the end of a paragraph of a list item, then typing: the words land where Enter put the caret, in
// the new item after the item's first paragraph, though a blank line parts the new item's marker from the
// paragraphs after it, and in a paragraph of their own after a later one; the paragraphs that follow stay
// apart from them. In every kind of list, nested, with either line ends.
TEST_F(VisualKeys, WordsTypedAfterEnterAtTheEndOfAnItemsParagraphLandWhereEnterPutTheCaret) {
    const std::vector<std::string> paragraphs{"First words of the item.", "Second para.", "Third para."};
    for (const std::string kind : {"itemize", "enumerate", "description"}) {
        for (const std::string eol : {"\n", "\r\n"}) {
            for (const bool nested : {false, true}) {
                for (const std::size_t count : {2, 3}) {
                    for (std::size_t at = 0; at < count; ++at) {
                        const std::string indent = nested ? "    " : "  ";
                        const std::string marker = kind == "description" ? "\\item[Term] " : "\\item ";
                        std::string list =
                            nested ? "\\begin{enumerate}" + eol + "  \\item Outer" + eol + "  " : "";
                        list += "\\begin{" + kind + "}" + eol + indent + marker + paragraphs[0];
                        for (std::size_t i = 1; i < count; ++i)
                            list += eol + eol + indent + paragraphs[i];
                        list += eol + indent + marker + "Other." + eol + (nested ? "  " : "") + "\\end{" +
                                kind + "}";
                        if (nested)
                            list += eol + "\\end{enumerate}";
                        const std::string paper = testing::article(list);
                        const std::string typed = at > 0                  ? eol + eol + indent + "Between."
                                                  : kind == "description" ? eol + indent + "\\item[Between.] "
                                                                          : eol + indent + "\\item Between.";
                        std::string expected = paper;
                        expected.insert(paper.find(paragraphs[at]) + paragraphs[at].size(), typed);
                        editor = {};
                        open_paper(paper);
                        caret_at(paragraphs[at], paragraphs[at].size());
                        dispatch(input::Enter{});
                        type("Between.");
                        EXPECT_EQ(value(), expected) << kind << (nested ? " nested" : "") << ", " << count
                                                     << " paragraphs, at the end of paragraph " << at + 1
                                                     << (eol == "\n" ? "" : ", CR LF");
                    }
                }
            }
        }
    }
}

// The term of a description item that Enter made, typed between its brackets: Right leaves it for where the
// item's text goes, after the blank that parts them, so that the text typed next is not run into the term.
TEST_F(VisualKeys, TextTypedAfterTheTermOfANewDescriptionItemGoesAfterItsBlank) {
    for (const std::string eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol == "\n" ? "LF" : "CR LF");
        const std::string list =
            "\\begin{description}" + eol + "\\item[One] First." + eol + "\\end{description}";
        editor = {};
        open_paper(testing::article(list));
        caret_at("First.", 6);
        dispatch(input::Enter{});
        type("Term");
        dispatch(input::MoveRight{});
        type("Body");
        std::string expected = testing::article(list);
        expected.insert(expected.find("First.") + 6, eol + "\\item[Term] Body");
        EXPECT_EQ(value(), expected);
        const auto caret = editor->caret_place(value().find("Body"), true);
        const auto term = editor->caret_place(value().find("Term]") + 4, false);
        ASSERT_TRUE(caret && term);
        EXPECT_GT(caret->first.x, term->first.x + 1) << "a space between the term and the text";
    }
}

// After Enter at the end of an item's first paragraph, the caret stays where the new item's text begins,
// above the blank line, and shows before the paragraph that follows: the keys that act forward act on what
// shows after it, at once, and those that act back on what shows before it.
TEST_F(VisualKeys, KeysFromTheStartOfAnItemAboveABlankLineActOnTheTextShownBesideIt) {
    struct Case {
        std::string_view key;
        AnyAction action;
        std::string_view words;
        std::string_view typed;
    };
    const std::vector<Case> cases{
        {"Delete", input::Delete{}, "Next para.", "xext para."},
        {"Right", input::MoveRight{}, "Next para.", "Nxext para."},
        {"Shift+Right", tamsi::base::SelectRight{}, "Next para.", "xext para."},
        {"Ctrl+Right", input::MoveToNextWord{}, "Next para.", "Nextx para."},
        {"Ctrl+Delete", input::DeleteToNextWordEnd{}, "Next para.", "x para."},
        {"Left", input::MoveLeft{}, "Words of it.", "Words of it.x"},
    };
    for (const std::string kind : {"itemize", "enumerate"}) {
        for (const std::string eol : {"\n", "\r\n"}) {
            const std::string list = "\\begin{" + kind + "}" + eol + "  \\item Words of it." + eol + eol +
                                     "  Next para." + eol + "  \\item Other." + eol + "\\end{" + kind + "}";
            const std::string paper = testing::article(list);
            for (const Case& c : cases) {
                editor = {};
                open_paper(paper);
                caret_at("Words of it.", 12);
                dispatch(input::Enter{});
                const std::string entered = value();
                dispatch(c.action);
                type("x");
                std::string expected = entered;
                expected.replace(entered.find(c.words), c.words.size(), c.typed);
                EXPECT_EQ(value(), expected) << kind << ", " << c.key << (eol == "\n" ? "" : ", CR LF");
            }
        }
    }
}

// At the start of an item's text the word before the caret lies past the item's break: Ctrl+Backspace takes
// the break as Backspace does, and from the caret kept there after Enter it gives the Enter back. Shift+Left
// from that caret selects the break, which what is typed then replaces.
TEST_F(VisualKeys, WordKeysAtTheStartOfAnItemsTextActOnItsBreak) {
    for (const std::string eol : {"\n", "\r\n"}) {
        const std::string paper =
            testing::article("\\begin{itemize}" + eol + "  \\item Words of it." + eol + eol + "  Next para." +
                             eol + "  \\item Other." + eol + "\\end{itemize}");
        const std::string_view crlf = eol == "\n" ? "" : ", CR LF";
        editor = {};
        open_paper(paper);
        caret_at("Other.");
        dispatch(input::Backspace{});
        type("x");
        const std::string backspaced = value();
        EXPECT_EQ(backspaced.find("\\item Other."), std::string::npos) << backspaced;
        editor = {};
        open_paper(paper);
        caret_at("Other.");
        dispatch(input::DeleteToPreviousWordStart{});
        type("x");
        EXPECT_EQ(value(), backspaced) << "Ctrl+Backspace" << crlf;

        editor = {};
        open_paper(paper);
        caret_at("Words of it.", 12);
        dispatch(input::Enter{});
        dispatch(input::DeleteToPreviousWordStart{});
        EXPECT_EQ(value(), paper) << "Ctrl+Backspace after Enter" << crlf;
        type("x");
        std::string expected = paper;
        expected.insert(paper.find("Words of it.") + 12, "x");
        EXPECT_EQ(value(), expected) << "Ctrl+Backspace after Enter" << crlf;

        editor = {};
        open_paper(paper);
        caret_at("Words of it.", 12);
        dispatch(input::Enter{});
        dispatch(tamsi::base::SelectLeft{});
        EXPECT_FALSE(selection().empty()) << "Shift+Left after Enter" << crlf;
        type("x");
        EXPECT_EQ(value(), expected) << "Shift+Left after Enter" << crlf;
        undo();
        undo();
        EXPECT_EQ(value(), paper) << "Shift+Left after Enter" << crlf;
    }
}

// A first word deleted from an item, a paragraph or a statement leaves the blank after it hidden, and the
// caret shows at the text after it: what is typed next takes the word's place, apart from that text, and
// undo and redo give each text back byte for byte. Typed at that text's start otherwise, it joins it.
TEST_F(VisualKeys, WordsTypedWhereAFirstWordWasDeletedStayApartFromTheNext) {
    struct Case {
        std::string_view key;
        AnyAction action;
        std::string_view body;  // '|' is the caret
        std::string_view expected;
    };
    const std::vector<Case> cases{
        {"Backspace", input::Backspace{},
         "\\begin{itemize}\n\\item First.\n\\item A| second one.\n\\end{itemize}",
         "\\begin{itemize}\n\\item First.\n\\item Yo second one.\n\\end{itemize}"},
        {"Backspace", input::Backspace{}, "\\begin{enumerate}\r\n  \\item A| second one.\r\n\\end{enumerate}",
         "\\begin{enumerate}\r\n  \\item Yo second one.\r\n\\end{enumerate}"},
        {"Delete", input::Delete{}, "\\begin{itemize}\n\\item |A second one.\n\\end{itemize}",
         "\\begin{itemize}\n\\item Yo second one.\n\\end{itemize}"},
        {"Ctrl+Backspace", input::DeleteToPreviousWordStart{},
         "\\begin{itemize}\n\\item Word| second one.\n\\end{itemize}",
         "\\begin{itemize}\n\\item Yo second one.\n\\end{itemize}"},
        {"Backspace", input::Backspace{}, "Before.\n\nA| second paragraph.",
         "Before.\n\nYo second paragraph."},
        {"Backspace", input::Backspace{}, "Before.\r\n\r\n  A| second paragraph.",
         "Before.\r\n\r\n  Yo second paragraph."},
        {"Backspace", input::Backspace{}, "\\begin{theorem}\nA| second claim.\n\\end{theorem}",
         "\\begin{theorem}\nYo second claim.\n\\end{theorem}"},
        // Within a line the blank before the word shows, and the caret stays after it.
        {"Backspace", input::Backspace{}, "One A| two.", "One Yo two."},
    };
    for (const Case& c : cases) {
        std::string body(c.body);
        const std::size_t at = body.find('|');
        body.erase(at, 1);
        const std::string paper = testing::article(body);
        editor = {};
        open_paper(paper);
        caret_at(body.substr(0, at), at);
        dispatch(c.action);
        type("Yo");
        EXPECT_EQ(value(), testing::article(c.expected)) << c.key << " in " << c.body;
        const std::string typed = value();
        for (std::size_t i = 0; i < 6 && value() != paper; ++i)
            undo();
        EXPECT_EQ(value(), paper) << c.body;
        for (std::size_t i = 0; i < 6 && value() != typed; ++i)
            act([](VisualEditor& self, Context& window) { self.history(false, window); });
        EXPECT_EQ(value(), typed) << c.body;
    }
    // A caret put at the start of the text, and not left there by a deletion, types into the word.
    editor = {};
    open_paper(testing::article("\\begin{itemize}\n\\item  second one.\n\\end{itemize}"));
    caret_at("second");
    type("Yo");
    EXPECT_EQ(value(), testing::article("\\begin{itemize}\n\\item  Yosecond one.\n\\end{itemize}"));
}

// The rest of a comment's line stays the comment's: the new item starts on the line after it, in the file's
// own line breaks, and undo and redo take and give back that one edit.
TEST_F(VisualKeys, EnterInACommentAtAnItemsEndStartsTheItemAfterIt) {
    const std::string list =
        "\\begin{itemize}\r\n\\item First item % boundary\r\n\\item Second\r\n\\end{itemize}";
    open_paper(testing::article(list));
    caret_at("ndary");
    dispatch(input::Enter{});
    const std::string entered = testing::article(
        "\\begin{itemize}\r\n\\item First item % boundary\r\n\\item \r\n\\item Second\r\n\\end{itemize}");
    EXPECT_EQ(value(), entered);
    EXPECT_EQ(selection().range(), Range::at(value().find("\\item \r\n") + 6));
    undo();
    EXPECT_EQ(value(), testing::article(list));
    act([](VisualEditor& self, Context& window) { self.history(false, window); });
    EXPECT_EQ(value(), entered);
}

// Enter in a formula keeps it whole, in the file's own line breaks, as one edit that undo takes back and redo
// gives again: out of an inline formula the paragraph breaks after it, in an align the row breaks, and at the
// start of a display's first line nothing is written.
TEST_F(VisualKeys, EnterInAFormulaKeepsItWhole) {
    const std::string paper =
        testing::article("The energy $E = mc^2$ is known.\r\n\r\n"
                         "\\begin{align}\r\n  a &= b \\\\\r\n  c &= d\r\n\\end{align}\r\n\r\n"
                         "\\[\r\n  x = 1\r\n\\]\r\n\r\nNext.");
    const struct {
        std::string_view at;  // the caret stands after this
        bool shift;
        std::string_view from;  // what becomes `to`
        std::string_view to;
    } cases[] = {
        {"$E = m", false, "mc^2$ is", "mc^2$\r\n\r\n is"},
        {"$E = m", true, "mc^2$ is", "mc^2$\\\\\r\n is"},
        {"c &= d", false, "c &= d\r\n", "c &= d\\\\\r\n"},
        {"\\[\r\n  ", true, "", ""},
    };
    open_paper(paper);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        for (int step = 0; step < 2 && value() != paper; ++step)
            undo();
        ASSERT_EQ(value(), paper);
        caret_at(c.at, c.at.size());
        redraw();
        dispatch(input::Enter{.shift = c.shift});
        std::string entered = paper;
        if (!c.from.empty())
            entered.replace(entered.find(c.from), c.from.size(), c.to);
        EXPECT_EQ(value(), entered);
        if (entered == paper)
            continue;
        undo();
        EXPECT_EQ(value(), paper);
        act([](VisualEditor& self, Context& window) { self.history(false, window); });
        EXPECT_EQ(value(), entered);
    }
}

TEST_F(VisualKeys, EnterOverASelectionThatCutsMarkupOnlyRemovesIt) {
    open_paper(testing::article("One \\textbf{bold words} here."));
    select(value().find("One") + 2, value().find("words"));
    dispatch(input::Enter{});
    EXPECT_EQ(value(), testing::article("On\\textbf{words} here."));
}

TEST_F(VisualKeys, EscapeCollapsesASelectionToItsHead) {
    open_paper(testing::article("Hello world."));
    select("world");
    dispatch(input::Escape{});
    EXPECT_EQ(selection().range(), Range::at(value().find("world") + 5));
}

TEST_F(VisualKeys, BackspaceRemovesAnEmptyArgumentAndDeletesBalanced) {
    open_paper(testing::article("Say \\textbf{bold} it."));
    caret_at("bold", 4);
    dispatch(input::Backspace{});
    EXPECT_EQ(value(), testing::article("Say \\textbf{bol} it."));
    select("ol} i");
    dispatch(input::Delete{});
    EXPECT_EQ(value(), testing::article("Say \\textbf{b}t."));
    undo();
    EXPECT_EQ(value(), testing::article("Say \\textbf{bol} it."));
}

// As in the source editor, a run of Backspace or of Delete from the caret is one undo step, apart from the
// typing before it; a selection taken away is one of its own.
TEST_F(VisualKeys, ARunOfBackspaceOrDeleteIsOneUndoStep) {
    const std::string paper = testing::article("Hello wide world.\r\n\r\nNext one.");
    open_paper(paper);
    caret_at("wide", 4);
    type("r");
    for (int n = 0; n < 3; ++n)
        dispatch(input::Backspace{});
    EXPECT_EQ(value(), testing::article("Hello wi world.\r\n\r\nNext one."));
    undo();
    EXPECT_EQ(value(), testing::article("Hello wider world.\r\n\r\nNext one."));
    undo();
    EXPECT_EQ(value(), paper);

    caret_at("world");
    for (int n = 0; n < 3; ++n)
        dispatch(input::Delete{});
    EXPECT_EQ(value(), testing::article("Hello wide ld.\r\n\r\nNext one."));
    undo();
    EXPECT_EQ(value(), paper);

    select("wide");
    dispatch(input::Backspace{});
    dispatch(input::Backspace{});
    EXPECT_EQ(value(), testing::article("Hello world.\r\n\r\nNext one."));
    undo();
    EXPECT_EQ(value(), testing::article("Hello  world.\r\n\r\nNext one."));
    undo();
    EXPECT_EQ(value(), paper);
}

TEST_F(VisualKeys, CutNeedsASelectionAndTakesItWhole) {
    open_paper(testing::article("One \\textbf{bold words} here."));
    desktop().clipboard = ClipboardItem::from_text("before");
    caret_at("bold");
    dispatch(input::Cut{});
    EXPECT_EQ(desktop().clipboard, ClipboardItem::from_text("before"));
    EXPECT_FALSE(editor->copied);

    select("words} here");
    dispatch(input::Cut{});
    EXPECT_EQ(value(), testing::article("One \\textbf{bold }."));
    ASSERT_TRUE(desktop().clipboard && desktop().clipboard->text);
    EXPECT_EQ(*desktop().clipboard->text, "\\textbf{words} here");
    EXPECT_EQ(editor->copied, desktop().clipboard->text);
}

TEST_F(VisualKeys, VerticalMotionKeepsItsColumnAndWaitsForALayout) {
    open_paper(testing::article("Hello world.\n\nSecond paragraph."));
    caret_at("world");
    redraw();
    dispatch(input::MoveDown{});
    EXPECT_GE(selection().start, value().find("Second"));
    EXPECT_TRUE(editor->goal.is_set());

    // With nothing laid out there is no line to go to: the caret stays and is to be revealed.
    const std::size_t before = selection().start;
    act([](VisualEditor& self, Context&) {
        self.geometry.clear();
        self.reveal = 0;
        self.move_line(false, false);
        EXPECT_EQ(self.reveal, 3);
    });
    EXPECT_EQ(selection().start, before);
}

TEST_F(VisualKeys, PageKeysBeforeTheNextFrameAreCounted) {
    open_paper(testing::article("Hello world."));
    redraw();
    act([](VisualEditor& self, Context&) {
        self.page(true, false);
        ASSERT_TRUE(self.page_move);
        EXPECT_EQ(self.page_move->steps, 0);
        self.page(true, true);
        EXPECT_EQ(self.page_move->steps, 1);
        EXPECT_TRUE(self.page_move->extend);
    });
}

// After Tab or Shift+Tab moves an item, what is typed next lands where the caret was in the item's text, on
// the item's first line or a later one, beside a formula or a reference, and in a file with CR LF line ends.
TEST_F(VisualKeys, TypingAfterAnItemMovesGoesWhereTheCaretWas) {
    const std::string body = "\\section{One}\\label{sec:one}\r\n"
                             "\\begin{lemma}\\label{lem:a}\r\n"
                             "Let $x$ be given.\r\n"
                             "\\begin{enumerate}\r\n"
                             "\\item first item with $x_1$ and\r\n"
                             "  a second line by \\ref{sec:one} here\r\n"
                             "\\item second item with $\\alpha$ and words\r\n"
                             "continued on a line by \\ref{lem:a} too.\r\n"
                             "  \\begin{enumerate}\r\n"
                             "  \\item inner one $y$\r\n"
                             "  \\item inner two\r\n"
                             "  with more\r\n"
                             "  \\end{enumerate}\r\n"
                             "\\item third item, \\emph{emphasised} words\r\n"
                             "\\item fourth $z$ item\r\n"
                             "\\end{enumerate}\r\n"
                             "\\end{lemma}\r\n"
                             "\r\n"
                             "After.";
    const std::string paper = testing::article(body);
    const auto bare_line_feeds = [](std::string_view text) {
        return std::ranges::count(text, '\n') - std::ranges::count(text, '\r');
    };
    struct Case {
        std::string_view at;  // the caret stands after this
        bool outdent;
        std::string_view typed;  // what the lines around the caret read after the key and a typed Z
    };
    const Case cases[] = {
        // A new sub-list, with the caret on the item's first line or on its second.
        {"second item with $\\alpha$", false,
         "\\item first item with $x_1$ and\r\n  a second line by \\ref{sec:one} "
         "here\r\n\\begin{enumerate}\r\n"
         "  \\item second item with $\\alpha$Z and words\r\n  continued on a line by \\ref{lem:a} too.\r\n"
         "    \\begin{enumerate}\r\n"},
        {"on a line by \\ref{lem:a}", false,
         "  continued on a line by \\ref{lem:a}Z too.\r\n    \\begin{enumerate}\r\n"},
        // Into the sub-list that ends the item before.
        {"\\emph{emphasised} wo", false,
         "  \\item inner two\r\n  with more\r\n  \\item third item, \\emph{emphasised} woZrds\r\n"
         "  \\end{enumerate}\r\n\\item fourth"},
        // Out of a sub-list, from a continuation line.
        {"  with mo", true,
         "  \\item inner one $y$\r\n  \\end{enumerate}\r\n\\item inner two\r\nwith moZre\r\n\\item third"},
        {"inner one $y$", true,
         "too.\r\n\\item inner one $y$Z\r\n  \\begin{enumerate}\r\n  \\item inner two\r\n"},
        // The first item stays, and so does the caret.
        {"first item", false, "\\item first itemZ with $x_1$ and\r\n"},
    };
    open_paper(paper);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        for (int step = 0; step < 2 && value() != paper; ++step)
            undo();
        ASSERT_EQ(value(), paper);
        caret_at(c.at, c.at.size());
        redraw();
        if (c.outdent)
            dispatch(input::OutdentInline{});
        else
            dispatch(input::IndentInline{});
        redraw();
        type("Z");
        const std::string typed = value();
        EXPECT_NE(typed.find(c.typed), std::string::npos) << typed;
        EXPECT_EQ(bare_line_feeds(typed), bare_line_feeds(paper));
        if (c.at == "first item")
            EXPECT_EQ(typed.size(), paper.size() + 1);
    }
}

}  // namespace
}  // namespace quorbin::application::visual
