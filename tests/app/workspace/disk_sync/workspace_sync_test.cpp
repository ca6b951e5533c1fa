/*
 * Drives a whole workspace against files that change on disk and checks what the user is left
 * with: text, caret, questions, notices, file tree and PDF. A test typically writes, renames or
 * removes a file in the temporary folder, waits for the watcher to settle that change, and then
 * looks at the workspace or its window. Pauses and autosave run on a clock that the tests move
 * with `advance`, so a delay can be checked to the millisecond. The order matters: two disk
 * changes with no wait between them could settle as one batch.
 */
#include "../workspace_fixture.h"
#include "app/pdf_view/pdf_view.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/history/history.h"
#include "app/workspace/history/history_state.h"
#include "core/text_file.h"
#include "os/files.h"
#include "pdf/sample.h"
#include "tamsi/base/input/caret.h"

namespace quorbin::application {

using tamsi::base::input::ChangeOptions;
using tamsi::base::input::TextReplacement;

namespace {

using namespace std::chrono_literals;
using tamsi::base::input::InputBaseState;
using testing::IsEmpty;

class WorkspaceSyncTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        // The caret offsets in the tests below count from this text: its second line starts at 24
        // and its third at 41, so 42 lies after the "H" and 46 between "Hello" and the full stop.
        // Changing the text means working those numbers out again.
        folder.write("paper/main.tex",
                     "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n");
        open_project();
    }
};

TEST_F(WorkspaceSyncTest, AnOutsideChangeShowsInTheEditorWithTheCaretWhereItWas) {
    ASSERT_TRUE(ws().disk_sync->is_watching());
    workspace()->source.update([](InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, Range::at(42));
    });
    folder.write("paper/main.tex",
                 "\\documentclass{book}\n\\begin{document}\nHello there.\n\\end{document}\n");
    ASSERT_TRUE(watcher_settles([&] { return text().contains("Hello there."); }));
    finish_animations();
    EXPECT_TRUE(shows("main.tex changed outside Quorbin"));
    // The caret keeps its line and column, not its offset. It stood at 42, column 1 of the third
    // line; "book" is three characters shorter than "article", so that line now starts at 38 and
    // the caret belongs at 39.
    EXPECT_EQ(workspace()->source->cursor(), 39u);
    EXPECT_FALSE(open_text().dirty);
    // Undo finds nothing to replay, so the user can't step back from the loaded version to the
    // text it replaced.
    EXPECT_FALSE(workspace()->source.update([](InputBaseState& editor) {
        return editor.replay_history(tamsi::base::input::HistoryDirection::Undo);
    }));
}

TEST_F(WorkspaceSyncTest, TheVisualEditorShowsTheVersionOnDiskOnceTheUserChoosesIt) {
    run(&Workspace::toggle_visual);
    ASSERT_TRUE(ws().visual);
    workspace()->source.update([](InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, Range::at(46));
    });
    type(" Mine.");
    ASSERT_TRUE(open_text().dirty);
    folder.write("paper/main.tex",
                 "\\documentclass{article}\n\\begin{document}\nHello from disk.\n\\end{document}\n");
    ASSERT_TRUE(watcher_settles([&] { return !window().prompts.empty(); }));
    EXPECT_EQ(window().prompts.front().prompt.message, "main.tex changed on disk");
    // Answer 1 loads the version on disk; answer 0 keeps the user's.
    window().prompts.front().done(1);
    window().prompts.pop_front();
    settle();
    // The visual editor works from its own projection of the source, so it has to be compared with
    // the text separately: loading the file into the source editor alone would leave the two
    // apart.
    EXPECT_EQ(ws().visual_editor->projection.source(), text());
    EXPECT_TRUE(text().contains("Hello from disk.")) << text();
    EXPECT_FALSE(text().contains("Mine."));
    EXPECT_FALSE(open_text().dirty);
    // The caret stays on its line and column, after the typed text.
    EXPECT_EQ(workspace()->source->cursor(), 52u);
}

TEST_F(WorkspaceSyncTest, AQuestionWaitsForTheKeysUnderWaySoThatNoneIsLostOrAnswersIt) {
    // Another program writes a new version beside the file, and renames it over the file while the user
    // types: the question comes a batch's delay after the last key.
    folder.write("paper/new.tex", "\\documentclass{article}\n\\begin{document}\nTheirs.\n\\end{document}\n");
    // The new file's own batch is settled first, so that the one awaited after the rename is about
    // main.tex.
    ASSERT_TRUE(watcher_settles());
    focus_source();
    select(Range::at(46));
    type("Mine");
    ASSERT_TRUE(os::rename(folder / "paper/new.tex", folder / "paper/main.tex"));
    ASSERT_TRUE(watcher_settles_in_a_batch_delay());
    // The list holds escape and enter because both could answer a question that was already open.
    // Each key comes a third of the pause after the one before: the eleven together outlast the
    // pause several times over, yet no single gap reaches it.
    for (const char* key : {" ", "a", "escape", "n", "d", "space", "enter", "m", "o", "r", "e"}) {
        EXPECT_THAT(window().prompts, IsEmpty()) << "before " << key;
        advance(prompt_typing_pause / 3);
        std::string_view typed = key;
        // One-character entries are typed as text, the longer ones pressed as named keys. "space"
        // and the first entry therefore both put in a blank, by different routes.
        typed.size() == 1 ? type(typed) : press(typed);
    }
    EXPECT_TRUE(text().contains("HelloMine and \nmore")) << text();
    // The pause counts from the last key: one millisecond short of it there is still no question,
    // and the next millisecond brings it.
    advance(prompt_typing_pause - std::chrono::milliseconds(1));
    EXPECT_THAT(window().prompts, IsEmpty());
    advance(std::chrono::milliseconds(1));
    ASSERT_EQ(window().prompts.size(), 1u);
    EXPECT_EQ(window().prompts.front().prompt.message, "main.tex changed on disk");
    // The autosave that the pause sets off waits for the answer too.
    settle();
    finish_animations();
    EXPECT_FALSE(shows("Autosave failed"));
    window().prompts.front().done(0);
    window().prompts.pop_front();
    settle();
    EXPECT_TRUE(text().contains("HelloMine and \nmore")) << text();
    // Keeping one's own version leaves the file dirty, as the disk still holds the other text.
    EXPECT_TRUE(open_text().dirty);
}

TEST_F(WorkspaceSyncTest, AnImageAddedOutsideHasTheVisualEditorsFiguresLookedUpAgain) {
    const auto& pictures = workspace()->visual_editor->assets;
    const auto epoch = pictures->resolve_epoch;
    // A file that is no picture goes first and its batch is settled, which shows that the epoch
    // moves because of the image and not with every change in the folder.
    folder.write("paper/notes.txt", "Not a picture.");
    ASSERT_TRUE(watcher_settles());
    EXPECT_EQ(pictures->resolve_epoch, epoch);
    folder.write("paper/figures/plot.png", "png");
    EXPECT_TRUE(watcher_settles([&] { return pictures->resolve_epoch > epoch; }));
}

TEST_F(WorkspaceSyncTest, AutosaveWritesTheTextOnceTypingPauses) {
    workspace()->source.update([](InputBaseState& editor) {
        editor.change_text(TextReplacement::selections("% note\n"), ChangeOptions::program());
    });
    // Lets the edit take effect before the clock moves, so that the 600 ms are counted from it.
    settle();
    advance(599ms);
    EXPECT_EQ(on_disk("main.tex"), "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n");
    advance(1ms);
    ASSERT_TRUE(wait_until([&] { return on_disk("main.tex").starts_with("% note\n"); }));
    // The autosave's own write comes back through the watcher, and must not be announced as
    // another program's.
    ASSERT_TRUE(watcher_settles());
    finish_animations();
    EXPECT_FALSE(shows("changed outside"));
}

TEST_F(WorkspaceSyncTest, TheAutosaveAndTheEditAfterItRedrawTheHeaderAlone) {
    const auto edit = [&](const char* typed) {
        workspace()->source.update([&](InputBaseState& editor) {
            editor.change_text(TextReplacement::selections(typed), ChangeOptions::program());
        });
        settle();
    };
    const auto saved = [&](const char* typed) {
        advance(600ms);
        ASSERT_TRUE(wait_until([&] { return on_disk("main.tex").starts_with(typed); }));
        // The bytes can be on disk before the workspace has dealt with the end of the save, which
        // is what clears the dot in the header.
        settle();
    };
    // The first edit of the file changes what the workspace shows of it.
    edit("% one\n");
    saved("% one\n");
    std::size_t redrawn = 0;
    // Counting starts after the first edit and its save, since that edit may redraw the workspace.
    // From here on the dot has to come and go without the workspace itself being notified.
    const Subscription counting = observe(workspace(), [&] { ++redrawn; });
    EXPECT_TRUE(shows("main.tex"));
    EXPECT_FALSE(shows("main.tex •"));
    edit("% two\n");
    EXPECT_TRUE(shows("main.tex •"));
    saved("% one\n% two\n");
    EXPECT_FALSE(shows("main.tex •"));
    EXPECT_EQ(redrawn, 0U);
}

TEST_F(WorkspaceSyncTest, AnOpenFileDeletedOutsideIsBackInTheTreeOnceSaved) {
    // Exactly one entry counts as listed, so a file that came back twice would fail as well. It is
    // also false while there is no file list yet.
    const auto listed = [&] { return ws().files && std::ranges::count(*ws().files, "main.tex") == 1; };
    ASSERT_TRUE(wait_until(listed));
    ASSERT_TRUE(os::remove_file(folder / "paper/main.tex"));
    ASSERT_TRUE(watcher_settles());
    // The entry must be seen to go first, or the last check could pass on the old list.
    ASSERT_TRUE(wait_until([&] { return !listed(); }));

    type_into_source("% kept\n");
    auto saving = workspace().update([](Workspace& self) { return self.save(); });
    ASSERT_TRUE(wait_until([&] { return !saving.is_pending(); }));
    ASSERT_TRUE(saving.take());
    EXPECT_TRUE(on_disk("main.tex").starts_with("% kept\n"));
    EXPECT_TRUE(wait_until(listed));
}

TEST_F(WorkspaceSyncTest, TheNoticeOfADeletedFileGoesWhenTheFileIsBack) {
    const std::string notice = "main.tex was deleted or can't be read.";
    const std::string text = on_disk("main.tex");
    ASSERT_TRUE(os::remove_file(folder / "paper/main.tex"));
    ASSERT_TRUE(watcher_settles([&] { return shows(notice); }));
    // The batch that brings the file back comes long before the notice would fade: it is given a second,
    // for it to leave.
    folder.write("paper/main.tex", text);
    ASSERT_TRUE(watcher_settles());
    bool gone = false;
    // Moves in steps of 20 ms, at most 50 of them, redrawing after each, and stops at the first
    // frame without the notice.
    for (auto waited = 0ms; waited < 1s && !gone; waited += 20ms) {
        advance(20ms);
        redraw();
        gone = !shows(notice);
    }
    EXPECT_TRUE(gone);
}

TEST_F(WorkspaceSyncTest, LocalHistoryIsAskedToKeepOnlyFilesTheEditorCouldOpenAgain) {
    // Saves `text` as the whole file and tells whether that left local history with work under
    // way. It looks as soon as the save is done, while such work is still pending.
    const auto saved = [&](std::string text) {
        workspace()->source.update([&](InputBaseState& editor) {
            editor.change_text(TextReplacement::whole(text), ChangeOptions::start_over());
        });
        workspace().update([](Workspace& self) { self.edited(); });
        auto saving = workspace().update([](Workspace& self) { return self.save(); });
        EXPECT_TRUE(wait_until([&] { return !saving.is_pending(); }));
        EXPECT_TRUE(saving.take());
        return ws().history->pending.is_pending();
    };
    ASSERT_FALSE(ws().history->pending.is_pending());
    // The oversized text goes first, while nothing is pending: after the small one, work still
    // under way would hide the difference. One byte over the limit is still saved to disk in full,
    // and only history passes it over.
    EXPECT_FALSE(saved(std::string(core::text_file::size_limit + 1, 'x')));
    EXPECT_EQ(on_disk("main.tex").size(), core::text_file::size_limit + 1);
    EXPECT_TRUE(saved("Small again.\n"));
}

TEST_F(WorkspaceSyncTest, APdfThatAnotherProgramWritesIntoTheBuildFolderIsShown) {
    ASSERT_EQ(ws().pdf->document(), nullptr);
    folder.write("paper/.quorbin/build/main.pdf", *pdf::one_page("/MediaBox[0 0 200 100]", ""));
    ASSERT_TRUE(watcher_settles([&] { return ws().pdf->document() != nullptr; }));
    EXPECT_EQ(ws().pdf->document()->path, folder / "paper/.quorbin/build/main.pdf");
}

TEST_F(WorkspaceSyncTest, TheBuiltPdfShowsAgainWhenTheDeletedMainFileIsBack) {
    folder.write("paper/.quorbin/build/main.pdf", *pdf::one_page("/MediaBox[0 0 200 100]", ""));
    ASSERT_TRUE(watcher_settles([&] { return ws().pdf->document() != nullptr; }));
    const std::string text = on_disk("main.tex");
    ASSERT_TRUE(os::remove_file(folder / "paper/main.tex"));
    // Waits for the workspace to drop its main document, so that writing the file back is a change
    // of its own and not merged with the deletion.
    ASSERT_TRUE(watcher_settles([&] { return !ws().main_document.value(); }));
    folder.write("paper/main.tex", text);
    ASSERT_TRUE(watcher_settles([&] { return ws().main_document.value().has_value(); }));
    ASSERT_TRUE(wait_until([&] { return ws().pdf->document() != nullptr; }));
    EXPECT_EQ(ws().pdf->document()->path, folder / "paper/.quorbin/build/main.pdf");
}

}  // namespace
}  // namespace quorbin::application
