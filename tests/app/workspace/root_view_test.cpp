/*
 * Drives the app from outside and inside its window, through the host's callbacks, the window's
 * delegate and dispatched actions, and checks what becomes of the open project and its unsaved
 * text. Text that can be saved is written before the project or the app is left. Text that its
 * encoding can't store keeps a project open or raises a question, but goes to the history store
 * when the window is destroyed or the quit comes from the host. Results are read back from disk,
 * from the workspace and from the shown text.
 */
#include "app/common/app_actions.h"
#include "app/workspace/header/header.h"
#include "core/history/store.h"
#include "os/files.h"
#include "os/path.h"
#include "tamsi/base/input/state.h"
#include "workspace_fixture.h"

namespace quorbin::application {
namespace {

using Names = std::vector<std::string>;

class RootViewTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        folder.write("paper/chapters/intro.tex", "Intro\n");
        folder.write("thesis/main.tex", "\\documentclass{book}\n");
        // The byte e9 is "é" in Latin-1 and not valid UTF-8 by itself, so the file reads correctly
        // only through the encoding its first line names.
        folder.write("paper/latin.tex", "\\usepackage[latin1]{inputenc}\ncaf\xe9\n");
    }

    // The wait ends as soon as no workspace exists or the present one has finished opening. It
    // doesn't tell whether the project was replaced, so a test that expects another one has to
    // wait for that itself.
    void hand_over(const Path& path) {
        host.callbacks.open_urls({os::file_url(path)});
        EXPECT_TRUE(wait_until([&] { return !workspace() || !ws().opening; }));
    }

    /// Leaves an edit in the open file that its encoding cannot store.
    void make_unsaveable() {
        open_file("latin.tex");
        // Latin-1 has no code for "α". It lands at the start of the text, which is why the tests
        // look for it with starts_with.
        type("α");
    }

    /// Nobody is left to ask whether to lose the edit, so history keeps it.
    void leaves_unsaveable_text(const std::function<void()>& leave) {
        open_project();
        make_unsaveable();
        leave();
        settle();
        EXPECT_TRUE(host.has_quit());
        // The old bytes must still be there: a failed save may not truncate the file or write a
        // substitute character.
        EXPECT_EQ(os::read_file(folder / "paper/latin.tex").value(),
                  "\\usepackage[latin1]{inputenc}\ncaf\xe9\n");
        const core::history::Store store(folder / "paper");
        const auto versions = store.versions().value();
        // Has to stop here on an empty list, as back() on an empty vector is undefined.
        ASSERT_FALSE(versions.empty());
        const auto& kept = versions.back().files;
        ASSERT_TRUE(kept.contains("latin.tex"));
        // History holds the text as UTF-8, so the "é" that is one byte on disk is two here, next
        // to the "α" that Latin-1 refused.
        EXPECT_EQ(store.read(kept.at("latin.tex")).value(), "α\\usepackage[latin1]{inputenc}\ncafé\n");
    }
};

TEST_F(RootViewTest, AFileOfTheOpenProjectIsShownInItAndAnotherProjectReplacesItOnceSaved) {
    open_project();
    const auto first = workspace();
    hand_over(folder / "paper/chapters/intro.tex");
    EXPECT_EQ(workspace(), first);
    EXPECT_EQ(open_path(), "chapters/intro.tex");

    // Handing over the root of the project that is already open changes neither the workspace nor
    // the file shown in it.
    hand_over(folder / "paper");
    EXPECT_EQ(workspace(), first);
    EXPECT_EQ(open_path(), "chapters/intro.tex");

    type("more ");
    hand_over(folder / "thesis");
    // The old workspace stays until its file is saved, so the test polls for a different one
    // before it reads the disk.
    ASSERT_TRUE(wait_until([&] { return workspace() != first; }));
    EXPECT_EQ(os::read_file(folder / "paper/chapters/intro.tex").value(), "more Intro\n");
    EXPECT_EQ(ws().project->root(), folder / "thesis");
    EXPECT_EQ(recent(), (Names{"thesis", "paper"}));
}

TEST_F(RootViewTest, AProjectWhoseFileCannotBeSavedStaysOpen) {
    open_project();
    make_unsaveable();
    const auto first = workspace();
    hand_over(folder / "thesis");
    finish_animations();
    EXPECT_TRUE(shows("Couldn't save the open file, so the project stays open: latin.tex is not saved: "));
    EXPECT_EQ(workspace(), first);
    EXPECT_TRUE(text().starts_with("α"));
}

TEST_F(RootViewTest, QuittingAsksBeforeItLosesEdits) {
    open_project();
    make_unsaveable();
    dispatch(Quit{});
    finish_animations();
    EXPECT_TRUE(
        shows("latin.tex is not saved: Latin-1 can't store “α”. Remove it or convert the file to UTF-8. "
              "Quitting now loses the edits made since the last save."));
    click_text("Keep editing");
    EXPECT_FALSE(host.has_quit());
    EXPECT_TRUE(text().starts_with("α"));

    // Closing the window has to lead to the same question as the Quit action above.
    window().delegate.close_requested();
    settle();
    finish_animations();
    click_text("Quit anyway");
    EXPECT_TRUE(host.has_quit());
}

// The desktop's file panel holds the keyboard and the pointer until it is answered, so the question must be
// one that stands above it rather than a dialog drawn in the window below.
TEST_F(RootViewTest, QuittingOverAFilePanelAsksAboveThePanel) {
    open_project();
    make_unsaveable();
    dispatch(OpenProject{});
    settle();
    ASSERT_EQ(desktop().open_panels.size(), 1u);
    // The numbers are indexes into the prompt's answers. 0 must come first: it keeps the app
    // running, so the second round can ask again, while 1 quits.
    for (const std::size_t answer : {0u, 1u}) {
        dispatch(Quit{});
        // The question waits for a pause in the typing.
        advance(std::chrono::seconds(1));
        // A dialog drawn in the window would show this text; the question has to be in the prompts
        // instead.
        EXPECT_FALSE(shows("Quit anyway"));
        ASSERT_EQ(window().prompts.size(), 1u);
        // Taken out of the queue before it is answered, so that the second round again finds
        // exactly one prompt.
        auto prompt = std::move(window().prompts.front());
        window().prompts.pop_front();
        EXPECT_EQ(prompt.prompt.message, "Couldn't save the open file");
        EXPECT_THAT(prompt.prompt.answers, testing::ElementsAre("Keep editing", "Quit anyway"));
        EXPECT_EQ(prompt.prompt.escape_answer, 0u);
        prompt.done(answer);
        settle();
        EXPECT_EQ(host.has_quit(), answer == 1);
        if (answer == 0)
            EXPECT_TRUE(text().starts_with("α"));
    }
}

TEST_F(RootViewTest, AWindowDestroyedFromOutsideSavesAndQuitsWithoutAsking) {
    open_project();
    type("% kept\n");
    // This text can be stored, so it goes into the file itself and not just into history.
    window().delegate.destroyed();
    settle();
    EXPECT_TRUE(host.has_quit());
    EXPECT_EQ(os::read_file(folder / "paper/main.tex").value(), "% kept\n\\documentclass{article}\n");
}

TEST_F(RootViewTest, AWindowDestroyedFromOutsideKeepsTheTextItCannotSaveInHistory) {
    leaves_unsaveable_text([&] { window().delegate.destroyed(); });
}

TEST_F(RootViewTest, AQuitFromOutsideKeepsTheTextItCannotSaveInHistory) {
    leaves_unsaveable_text([&] { host.callbacks.quit_requested(); });
}

TEST_F(RootViewTest, AProjectOpenedWhileItsMoveWasAskedForIsNotMoved) {
    Prefs::edit([&](Prefs& prefs) { prefs.recent = {{folder / "paper"}}; });
    launch();
    click(center_of({"recent-menu", 0}));
    finish_animations();
    click_text("Move…");
    // The project opens while the folder panel for the move is still unanswered, so the check has
    // to happen when the answer arrives, not when the move is asked for.
    hand_over(folder / "paper");
    ASSERT_TRUE(workspace());
    // Writing the note also creates the archive folder, and the parent of the returned path is
    // that folder, the destination of the move.
    answer_folder_panel(folder.write("archive/note", "").parent_path());
    finish_animations();
    EXPECT_TRUE(shows("Close the project before moving it."));
    EXPECT_TRUE(os::is_file(folder / "paper/main.tex"));
}

TEST_F(RootViewTest, WhatIsTypedWhileTheSaveBeforeLeavingRunsIsSavedToo) {
    open_project();
    type("a");
    // Keeps the observer from typing again when the save of "b" clears the edited mark a second
    // time.
    bool typed = false;
    // Once the save has taken the text, while its bytes are still on their way: the header's edited mark
    // goes then.
    const Subscription typing = observe(workspace()->chrome.header->document_label(), [&] {
        if (!typed && !open_text().dirty) {
            typed = true;
            window().delegate.handle_event(KeyDownEvent{{.key = "b", .text = "b"}});
        }
    });
    dispatch(ShowProjects{});
    EXPECT_TRUE(wait_until([&] { return !workspace(); }));
    EXPECT_TRUE(typed);
    // "a" alone would mean that the project was left after the first save, with the later key
    // lost.
    EXPECT_EQ(os::read_file(folder / "paper/main.tex").value(), "ab\\documentclass{article}\n");
}

TEST_F(RootViewTest, QuittingSavesTheOpenFile) {
    open_project();
    type("% saved on the way out\n");
    dispatch(Quit{});
    EXPECT_TRUE(host.has_quit());
    EXPECT_EQ(on_disk("main.tex"), "% saved on the way out\n\\documentclass{article}\n");
}

// One shortcut closes the innermost thing still open: first the file, with the workspace left
// standing, then the project, with the app still running, and last the window, which quits.
TEST_F(RootViewTest, CloseFileClosesTheFileThenTheProjectThenTheWindow) {
    open_project();
    press("cmd-w");
    ASSERT_TRUE(workspace());
    EXPECT_FALSE(open_path());
    press("cmd-w");
    EXPECT_TRUE(wait_until([&] { return !workspace(); }));
    EXPECT_FALSE(host.has_quit());
    press("cmd-w");
    EXPECT_TRUE(host.has_quit());
}

}  // namespace
}  // namespace quorbin::application
