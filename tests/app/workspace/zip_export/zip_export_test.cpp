/*
 * Checks the archive functions by themselves, without a workspace. Writing and clearing hand back
 * a pending result, which the tests wait for with is_ready before they take its value.
 */
#include "app/workspace/zip_export/zip_export.h"
#include "os/file_lock.h"
#include "os/files.h"
#include "testing/temporary_folder.h"
#include "ui_testing/ui_test.h"

namespace quorbin::application::zip_export {
namespace {

using ZipExportTest = quorbin::test::UiTest;

TEST_F(ZipExportTest, TheArchiveIsNamedForTheProjectFolder) {
    EXPECT_EQ(suggested_name("/home/ada/paper", Flavour::Sources), "paper.zip");
    EXPECT_EQ(suggested_name("/home/ada/paper/", Flavour::Arxiv), "paper-arxiv.zip");
    // The root folder has no name to borrow, so a fixed one is used.
    EXPECT_EQ(suggested_name("/", Flavour::Sources), "project.zip");
}

TEST_F(ZipExportTest, WritesOffTheMainThreadAndClearsOnlyAnUnlockedBuildFolder) {
    quorbin::test::TemporaryFolder project;
    project.write("main.tex", "\\documentclass{article}");
    project.write("refs.bib", "@book{a,}");
    project.write(".quorbin/build/main.pdf", "%PDF");
    auto written = write(project.path(), "paper", project / "paper.zip", "main.tex");
    ASSERT_TRUE(wait_until([&] { return written.is_ready(); }));
    auto summary = written.take();
    ASSERT_TRUE(summary) << summary.error().chain();
    // The project has a .bib file but no .bbl, which the summary points out while the archive is
    // still written.
    EXPECT_THAT(*summary, testing::HasSubstr("No .bbl yet"));
    EXPECT_TRUE(os::is_file(project / "paper.zip"));

    {
        // The lock is held until the end of this block, so the second clearing below finds the
        // folder free.
        auto lock = os::FileLock::open(project / ".quorbin/build/.quorbin.lock").value();
        ASSERT_TRUE(lock.try_lock().value());
        auto cleared = clear_build_folder(project.path());
        ASSERT_TRUE(wait_until([&] { return cleared.is_ready(); }));
        // A locked folder is no error: the call succeeds with false and leaves the files in place.
        EXPECT_FALSE(cleared.take().value());
        EXPECT_TRUE(os::is_file(project / ".quorbin/build/main.pdf"));
    }
    auto cleared = clear_build_folder(project.path());
    ASSERT_TRUE(wait_until([&] { return cleared.is_ready(); }));
    EXPECT_TRUE(cleared.take().value());
    EXPECT_FALSE(os::exists(project / ".quorbin/build/main.pdf"));
}

}  // namespace
}  // namespace quorbin::application::zip_export
