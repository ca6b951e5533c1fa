/*
 * Moves entries and uploads files in an open project, then compares the message shown, the disk,
 * the open editor and the settings that name the main document. The helpers start an operation
 * inside a workspace update, and its effects may land later, so the tests wait for a message, a
 * path or a setting before they compare the rest. A second fixture leaves the settings out, which
 * makes the main document a found one that a move has to write down.
 */
#include "../workspace_fixture.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/transfer/transfer.h"
#include "testing/temporary_folder.h"

namespace quorbin::application::transfer {
namespace {

// Two files named intro.tex, one at the root and one in chapters, make a move between those places
// collide. The settings name main.tex, so a move of it has a stored name to update.
class TransferTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        folder.write("paper/intro.tex", "Intro\n");
        folder.write("paper/chapters/intro.tex", "Other intro\n");
        folder.write("paper/thesis/body.tex", "Body\n");
        folder.write("paper/.quorbin/settings.json", R"({"mainDocument": "main.tex"})");
        // Comes last, so that the files and the settings are on disk when the project is opened.
        open_project();
    }

    void move(std::string source, std::string into) {
        update([&](Context& window) {
            workspace().update([&](Workspace& self) { move_entry(self, source, into, window); });
        });
    }
    // An empty `into` stands for the project's root: a folder named chapters that is copied there
    // merges with paper/chapters.
    void copy(std::string into, std::vector<Path> paths) {
        update([&](Context& window) {
            workspace().update([&](Workspace& self) { copy_in(self, into, paths, window); });
        });
    }
    const Path root() const { return ws().project->root(); }

    // Holds the files to upload, apart from the project's own folder.
    quorbin::test::TemporaryFolder outside;
};

TEST_F(TransferTest, AMoveIsRefusedWithAReasonOrDoneAfterTheOpenFileIsSaved) {
    // Each row fails for another reason or at another path. The folder chapters/sub does not
    // exist, yet the answer expected is the one about moving a folder into itself, so that reason
    // has to win over the missing target.
    const struct {
        std::string source;
        std::string into;
        std::string refusal;
    } refusals[] = {
        {"intro.tex", "chapters", "chapters/intro.tex already exists."},
        {"chapters", "chapters/sub", "Can't move chapters into itself."},
        {"../x.tex", "", "That path is outside the project."},
        {"gone.tex", "chapters", "Can't move that here."},
        {"intro.tex", "nowhere", "Can't move that here."},
    };
    for (const auto& [source, into, refusal] : refusals) {
        SCOPED_TRACE(source);
        move(source, into);
        EXPECT_TRUE(told(refusal));
    }
    // The rows share one project, so a refused move that still touched the disk would show here.
    EXPECT_EQ(on_disk("intro.tex"), "Intro\n");

    // The edit exists in the editor alone at this point. Finding it in thesis/main.tex afterwards
    // shows that the move carried the saved text and not the older file.
    type_into_source("% edited\n");
    move("main.tex", "thesis");
    // The file is in its new place before the workspace hears that it moved.
    ASSERT_TRUE(wait_until([&] { return open_path() == "thesis/main.tex"; }));
    EXPECT_EQ(on_disk("thesis/main.tex"), "% edited\n\\documentclass{article}\n");
    // A load that fails counts as default settings, so the wait goes on instead of ending in an
    // error while the settings are being written.
    EXPECT_TRUE(wait_until([&] {
        return ws().project->load_settings().value_or(core::ProjectSettings()).main_document ==
               "thesis/main.tex";
    }));
}

/// A project whose main document is found by looking, since its settings name none.
class FoundMainTest : public TransferTest {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        folder.write("paper/thesis/body.tex", "Body\n");
        open_project();
    }
};

TEST_F(FoundMainTest, AMainDocumentMovedIntoAFolderStaysTheMainDocument) {
    ASSERT_EQ(ws().main_document.value(), std::optional(SharedString("main.tex")));
    move("main.tex", "thesis");
    ASSERT_TRUE(wait_until([&] { return os::exists(root() / "thesis/main.tex"); }));
    // The settings named no main document before, so this name can come from nowhere but the move.
    EXPECT_TRUE(wait_until([&] {
        return ws().project->load_settings().value_or(core::ProjectSettings()).main_document ==
               "thesis/main.tex";
    }));
    EXPECT_EQ(ws().main_document.value(), std::optional(SharedString("thesis/main.tex")));

    // The folder that it went into is renamed in turn.
    update([&](Context& window) {
        workspace().update([&](Workspace& self) {
            sidebar::apply_name(self, sidebar::NamePurpose::Rename, "thesis", "book", window);
        });
    });
    ASSERT_TRUE(wait_until([&] { return os::exists(root() / "book/main.tex") && !ws().settings; }));
    // The folder is on disk under its new name before the settings that follow it are written and read.
    EXPECT_TRUE(wait_until([&] {
        return ws().main_document.value() == std::optional(SharedString("book/main.tex")) &&
               ws().project->main_document() == "book/main.tex";
    }));
    // Repeats the two halves of the wait, so that a failure prints which of the two values lagged
    // behind and what it was.
    EXPECT_EQ(ws().main_document.value(), std::optional(SharedString("book/main.tex")));
    EXPECT_EQ(ws().project->main_document(), "book/main.tex");
}

TEST_F(FoundMainTest, AMainDocumentThatTheSettingsCannotFollowIsSaid) {
    // Broken after the project was opened: the main document is already found, and the move then
    // meets settings that do not parse.
    folder.write("paper/.quorbin/settings.json", "{,");
    move("main.tex", "thesis");
    ASSERT_TRUE(wait_until([&] { return os::exists(root() / "thesis/main.tex"); }));
    EXPECT_TRUE(
        told("main.tex moved to thesis/main.tex, but the project's settings still name it where it was."));
    // Settings that can't be read are left as they are, not written over with fresh ones.
    EXPECT_EQ(folder.read("paper/.quorbin/settings.json"), "{,");
}

TEST_F(TransferTest, AnUploadAsksBeforeReplacingAndReopensOnlyAFileItOverwrote) {
    outside.write("chapters/intro.tex", "Uploaded intro\n");
    outside.write("chapters/new.tex", "New\n");
    outside.write("a.png", "png");
    // This file is edited and then left for body.tex, so at the upload it is a file that is not
    // open, while body.tex is open with unsaved text.
    open_file("chapters/intro.tex");
    type_into_source("% mine\n");
    open_file("thesis/body.tex");
    type_into_source("% unsaved\n");

    // No a.png is in the project yet, so the report comes without a question.
    copy("", {outside / "a.png"});
    ASSERT_TRUE(told("Uploaded a.png."));
    EXPECT_EQ(text(), "% unsaved\nBody\n");

    // Both names exist now: chapters from the set-up and a.png from the upload above. The count is
    // of the chosen entries, so chapters is one although it holds two files.
    copy("", {outside / "chapters", outside / "a.png"});
    EXPECT_TRUE(told("Replace existing files?"));
    EXPECT_TRUE(shows("2 already exist (chapters, a.png). Their contents are replaced."));
    click_text("Replace");
    ASSERT_TRUE(told("Uploaded 2 items."));
    EXPECT_EQ(on_disk("chapters/intro.tex"), "Uploaded intro\n");
    EXPECT_EQ(on_disk("chapters/new.tex"), "New\n");
    // The merge never touched the open file, so its edits stay.
    EXPECT_EQ(text(), "% unsaved\nBody\n");

    // A file that the upload writes over shows what was uploaded.
    open_file("chapters/intro.tex");
    type_into_source("% replaced\n");
    // Changed between the two uploads, so the text expected below can't be left over from the
    // first one.
    outside.write("chapters/intro.tex", "Second upload\n");
    copy("", {outside / "chapters"});
    ASSERT_TRUE(told("Replace existing files?"));
    click_text("Replace");
    EXPECT_TRUE(wait_until([&] { return text() == "Second upload\n"; }));

    copy("nowhere", {outside / "a.png"});
    EXPECT_TRUE(told("Can't upload there."));
}

}  // namespace
}  // namespace quorbin::application::transfer
