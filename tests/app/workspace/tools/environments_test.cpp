/*
 * Types into a workspace's editor and checks how `\begin` and `\end` are kept together. Closing
 * depends on a recent press of the brace key followed by the brace arriving at the caret, or on a
 * name picked from the completions. Later edits to a begin's name are carried over to its end.
 * Undo is checked along the way, since closing and renaming differ in what one step takes back.
 */
#include "../workspace_fixture.h"
#include "app/workspace/environments/environments.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;

class EnvironmentsTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        folder.write("paper/notes.txt", "");
        open_project();
        at_end();
    }

    // Needed after opening or replacing the whole text, since typing goes in at the caret.
    void at_end() {
        workspace()->source.update([](InputBaseState& editor) {
            set_selected_range_with_direction(editor, Range::at(editor.text().size()));
        });
    }
    void undo() {
        workspace()->source.update(
            [](InputBaseState& editor) { editor.replay_history(HistoryDirection::Undo); });
        // Lets work that follows a change finish, so that the checks see the final text.
        settle();
    }
    size_t caret() const { return ws().source->cursor(); }
};

TEST_F(EnvironmentsTest, TypingTheBraceOfABeginClosesIt) {
    type("\\begin{itemize}");
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{itemize}\n  \\item \n\\end{itemize}");
    // `\item ` is 6 characters long, so the caret waits right behind it, ready for the first item.
    EXPECT_EQ(caret(), text().find("\\item ") + 6);
    // Closing is a step of its own: one undo removes the added lines and keeps the brace that was
    // typed.
    undo();
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{itemize}");

    // A shortcut that happens to give a brace is no typing.
    type("\n\\begin{quote");
    // The key press and the change are sent separately, so the text does receive a brace, but the
    // modifier keeps the press from counting as typing.
    send(KeyDownEvent{{.modifiers = Modifiers::secondary_key(), .key = "}", .text = "}"}});
    workspace()->source.update(
        [](InputBaseState& editor) { editor.change_text(TextReplacement::selections("}")); });
    settle();
    EXPECT_FALSE(text().contains("\\end{quote}"));
}

TEST_F(EnvironmentsTest, APickedEnvironmentIsClosedInTheSameUndoStep) {
    type("\\begin{itemi");
    EXPECT_TRUE(wait_until([&] { return shows("itemize"); }));
    press("enter");
    settle();
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{itemize}\n  \\item \n\\end{itemize}");
    // One undo takes back both the completed name and the closing lines. The brace stays, as it
    // was there before the pick.
    undo();
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{itemi}");
}

TEST_F(EnvironmentsTest, TheLinesThatCloseABeginTakeTheLineBreaksOfTheFile) {
    workspace()->source.update([](InputBaseState& editor) {
        // The `\r\n` of the text already in the editor decides the breaks of the added lines.
        editor.change_text(TextReplacement::whole("\\documentclass{article}\r\n\r\n"),
                           ChangeOptions::program());
    });
    at_end();
    type("\\begin{itemize}");
    EXPECT_EQ(text(), "\\documentclass{article}\r\n\r\n\\begin{itemize}\r\n  \\item \r\n\\end{itemize}");

    // A picked name too, on the last line, which has no line break of its own.
    workspace()->source.update([](InputBaseState& editor) {
        // The caret's line has no break to copy here, so the breaks must come from elsewhere in
        // the text.
        editor.change_text(TextReplacement::whole("\\documentclass{article}\r\n"), ChangeOptions::program());
    });
    at_end();
    type("\\begin{cent");
    EXPECT_TRUE(wait_until([&] { return shows("center"); }));
    press("enter");
    settle();
    EXPECT_EQ(text(), "\\documentclass{article}\r\n\\begin{center}\r\n  \r\n\\end{center}");
}

TEST_F(EnvironmentsTest, ABraceThatArrivesLateOrInAnotherFileClosesNothing) {
    type("\\begin{center");
    // The plain key press at once after the name does close it, which gives the late brace below
    // something to differ from.
    send(KeyDownEvent{{.key = "}", .text = "}"}});
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{center}\n  \n\\end{center}");

    workspace()->source.update([](InputBaseState& editor) {
        editor.change_text(TextReplacement::whole("\\begin{center"), ChangeOptions::program());
    });
    at_end();
    workspace().update([](Workspace& self) {
        // Plants a brace press by hand at offset 13, which is the length of `\begin{center` and so
        // the caret's place. The position fits, and what rules it out is the 300 ms that pass
        // before the brace arrives.
        self.typed_brace = std::make_unique<environments::TypedBrace>(environments::TypedBrace{13, now()});
    });
    advance(std::chrono::milliseconds(300));
    workspace()->source.update(
        [](InputBaseState& editor) { editor.change_text(TextReplacement::selections("}")); });
    settle();
    EXPECT_EQ(text(), "\\begin{center}");

    // In a .txt file the same typing adds nothing.
    open_file("notes.txt");
    type("\\begin{center}");
    EXPECT_EQ(text(), "\\begin{center}");
}

TEST_F(EnvironmentsTest, EditingABeginNameRenamesItsEndAtEachKeystroke) {
    type("\\begin{itemize}");
    // The offset just behind `itemize`, 7 characters long, inside the begin's braces.
    const size_t name_end = text().find("itemize}") + 7;
    workspace()->source.update(
        [&](InputBaseState& editor) { set_selected_range_with_direction(editor, Range::at(name_end)); });
    type("s");
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{itemizes}\n  \\item \n\\end{itemizes}");
    EXPECT_EQ(caret(), name_end + 1);
    // Each backspace is carried over to the end, so both names pass through `itemize` to `itemiz`.
    press("backspace backspace");
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{itemiz}\n  \\item \n\\end{itemiz}");

    // The end's rename is its own undo step, so the first undo gives back its `itemize` and leaves
    // the begin as typed.
    undo();
    EXPECT_EQ(text(), "\\documentclass{article}\n\\begin{itemiz}\n  \\item \n\\end{itemize}");

    // What holds a line break or a brace is no name.
    workspace()->source.update([&](InputBaseState& editor) {
        set_selected_range_with_direction(editor, Range::at(text().find("itemiz}") + 6));
        // The inserted brace would end the name early, so the `\end` must keep its own.
        editor.change_text(TextReplacement::selections("a}b"));
    });
    settle();
    EXPECT_TRUE(text().contains("\\end{itemize}"));
}

}  // namespace
}  // namespace quorbin::application
