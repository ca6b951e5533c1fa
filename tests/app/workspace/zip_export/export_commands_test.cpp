/*
 * Runs the export and cache commands on an open project and answers their save panel and question
 * as a user would. An export leaves its panel in the desktop's queue, answer_save_panel takes it
 * out and passes on the choice, and the outcome is read from the message shown and from the disk.
 */
#include "../workspace_fixture.h"
#include "app/workspace/zip_export/export_commands.h"
#include "testing/temporary_folder.h"

namespace quorbin::application::zip_export {
namespace {

class ExportCommandsTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        folder.write("paper/main.tex", "\\documentclass{article}\n");
        // A built PDF gives the clearing test something to remove, and the export's count of 1
        // file shows that it stays out of the archive.
        folder.write("paper/.quorbin/build/main.pdf", "%PDF");
        open_project();
    }

    void answer_save_panel(std::optional<Path> chosen) {
        ASSERT_EQ(desktop().save_panels.size(), 1u);
        // The panel leaves the queue before it is answered, so a later export in the same test
        // finds its own panel alone and in front.
        auto panel = std::move(desktop().save_panels.front());
        desktop().save_panels.pop_front();
        panel.done(chosen);
        settle();
    }

    quorbin::test::TemporaryFolder downloads;
};

TEST_F(ExportCommandsTest, TheArchiveHoldsTheTextAsSavedAndCancellingStillSaves) {
    type_into_source("% first\n");
    run([](Workspace& self, Context& window) { export_zip(self, Flavour::Arxiv, window); });
    EXPECT_EQ(desktop().save_panels.front().suggested_name, "paper-arxiv.zip");
    // An empty choice stands for cancelling the panel.
    answer_save_panel(std::nullopt);
    EXPECT_TRUE(wait_until([&] { return on_disk("main.tex").starts_with("% first"); }));

    type_into_source("% second\n");
    run([](Workspace& self, Context& window) { export_zip(self, Flavour::Sources, window); });
    EXPECT_EQ(desktop().save_panels.front().suggested_name, "paper.zip");
    answer_save_panel(downloads / "paper.zip");
    EXPECT_TRUE(told(fmt::format("Exported {}: 1 file", (downloads / "paper.zip").string())));
    EXPECT_TRUE(on_disk("main.tex").contains("% second"));
}

TEST_F(ExportCommandsTest, NothingIsExportedFromTextThatCouldNotBeSaved) {
    type_into_source("% mine\n");
    // Changes the file behind the editor's unsaved text, so that saving would overwrite what
    // someone else wrote.
    folder.write("paper/main.tex", "theirs\n");
    run([](Workspace& self, Context& window) { export_zip(self, Flavour::Sources, window); });
    answer_save_panel(downloads / "paper.zip");
    EXPECT_TRUE(
        told("Couldn't save, so nothing was exported: main.tex changed on disk after it was opened."));
    EXPECT_FALSE(os::exists(downloads / "paper.zip"));
    EXPECT_EQ(on_disk("main.tex"), "theirs\n");
}

TEST_F(ExportCommandsTest, ClearingAsksFirstAndEmptiesTheBuildFolder) {
    run(ask_clear_cache);
    ASSERT_TRUE(told("Clear cached files?"));
    click_text("Clear");
    EXPECT_TRUE(told("Cached files cleared. The next compile starts from scratch."));
    EXPECT_FALSE(os::exists(ws().project->root() / ".quorbin/build/main.pdf"));
}

}  // namespace
}  // namespace quorbin::application::zip_export
