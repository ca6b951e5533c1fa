/*
 * Checks commands that act on the open file or its project: an edit made from the selection, a
 * folder renamed under the open file, and the permission for shell escape. Each test calls the
 * workspace directly and then compares the text, the open path or the stored preferences. The
 * fixture's main.tex has CRLF line ends, which the expected offsets take into account.
 */
#include "latex/editing/edit.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "workspace_fixture.h"

namespace quorbin::application {
namespace {

using namespace tamsi::base::input;
using latex::editing::Edit;

class EditsTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\r\nword\r\n");
        folder.write("paper/notes.txt", "word\n");
        open_project();
    }

    // Applying an edit needs the window as well as the workspace, so the workspace's update is
    // nested in the window's.
    void run(const Workspace::EditFunction& edit) {
        update([&](Context& window) {
            workspace().update([&](Workspace& self) { self.apply_edit(edit, window); });
        });
    }
};

/// Puts a block around the selection, in the way the editing commands write it.
Result<Edit> wrap_in_block(std::string_view text, Range selection) {
    // An empty selection is refused with a message, which the workspace shows to the user.
    if (selection.empty())
        return fail("Select the text to put in the block first.");
    return Edit::around(selection, "\\begin{block}\n", text.substr(selection.start, selection.size()),
                        "\n\\end{block}");
}

TEST_F(EditsTest, AnEditLandsInTheLineEndsOfTheTextAndARefusalIsShown) {
    // The first line takes 23 characters and its CRLF two more, so "word" is at 25 to 29.
    select(Range{25, 29});
    run([&](std::string_view text, Range selection) {
        EXPECT_EQ(text.substr(selection.start, selection.size()), "word");
        return wrap_in_block(text, selection);
    });
    EXPECT_EQ(text(), "\\documentclass{article}\r\n\\begin{block}\r\nword\r\n\\end{block}\r\n");
    // The selection stays on "word": `\begin{block}` is 13 characters and its line end became
    // CRLF, so everything moves by 15, from 25 to 40.
    EXPECT_EQ(ws().source->selections().active_range(), (Range{40, 44}));

    select(Range::at(3));
    run(wrap_in_block);
    finish_animations();
    EXPECT_TRUE(shows("Select the text to put in the block first."));

    open_file("notes.txt");
    select(Range{0, 4});
    run(wrap_in_block);
    // This selection isn't empty, so `wrap_in_block` has no reason to refuse it; the text file is
    // left as it was all the same.
    EXPECT_EQ(text(), "word\n");
}

TEST_F(EditsTest, TheOpenFileFollowsItsFolderWithItsEdits) {
    folder.write("paper/ch/intro.tex", "intro\n");
    open_file("ch/intro.tex");
    type("new ");
    std::filesystem::rename(folder / "paper/ch", folder / "paper/chapters");
    // The folder has already moved on disk; this call brings the workspace along. Only the leading
    // "ch" of the open path is replaced, and the unsaved typing survives.
    workspace().update(&Workspace::follow_rename, "ch", "chapters", std::nullopt);
    EXPECT_EQ(open_path(), "chapters/intro.tex");
    EXPECT_TRUE(open_text().dirty);
    EXPECT_EQ(*ws().cells.open_path, "chapters/intro.tex");
    // A rename that doesn't concern the open file leaves its path alone.
    workspace().update(&Workspace::follow_rename, "other.tex", "else.tex", std::nullopt);
    EXPECT_EQ(open_path(), "chapters/intro.tex");
}

TEST_F(EditsTest, ShellEscapeIsAllowedOnceAndForbiddenEverywhere) {
    workspace().update(&Workspace::set_shell_escape, true);
    workspace().update(&Workspace::set_shell_escape, true);
    // Allowing twice must not list the folder twice.
    EXPECT_EQ(std::ranges::count(Prefs::current().shell_escape, folder / "paper"), 1);
    workspace().update(&Workspace::set_shell_escape, false);
    EXPECT_FALSE(Prefs::current().allows_shell_escape(folder / "paper"));
    EXPECT_FALSE(ws().shell_escape);
}

}  // namespace
}  // namespace quorbin::application
