/*
 * Renames and moves a project folder between real places and checks that it arrives whole or stays
 * where it was. Inside one volume a move is a rename and copies nothing; between volumes the
 * folder is planned, written and verified as a copy before the original goes. The last test calls
 * those three steps by hand to damage the copy between writing and verifying.
 */
#include "core/projects/relocate.h"
#include "os/process.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <sys/stat.h>

namespace quorbin::core::projects {
namespace {

using test::error_of;
using test::must;

// The two temporary folders lie on different file systems where /dev/shm is held in memory, as is
// usual on Linux, so a move from one to the other cannot be a plain rename. The text is 3 << 19 =
// 1,572,864 bytes.
struct Relocate : testing::Test {
    Relocate() { disk.write("paper/chapters/a.tex", text); }

    const std::string text = std::string(3 << 19, 'x');
    test::TemporaryFolder disk{"/var/tmp"};
    test::TemporaryFolder memory{"/dev/shm"};
    Path project = disk / "paper";
    MoveProgress progress;
};

TEST_F(Relocate, RenamesAndMovesWithoutReplacing) {
    must(os::create_folder(disk / "empty"));
    // A link that leads nowhere still counts as something in the way.
    must(os::create_link("nowhere", memory / "paper"));
    EXPECT_EQ(error_of(rename_folder(project, "empty")),
              fmt::format("empty already exists in {}.", disk.path()));
    EXPECT_EQ(error_of(move_project(project, project / "chapters", progress)),
              "A project can't be moved into itself.");
    EXPECT_TRUE(error_of(move_project(project, disk.path(), progress)).starts_with("paper is already in"));
    EXPECT_TRUE(error_of(move_project(project, memory.path(), progress)).starts_with("paper already exists"));

    // Trimmed, this is the name the folder already has: it succeeds and changes nothing, and is
    // not refused as taken.
    EXPECT_EQ(must(rename_folder(project, " paper ")), project);
    auto renamed = must(rename_folder(project, "book"));
    EXPECT_EQ(must(move_project(renamed, disk / "empty", progress)).path, disk / "empty/book");
    EXPECT_EQ(progress.total, 0u);
}

TEST_F(Relocate, KeepsEverythingAcrossVolumes) {
    os::FileTime time(std::chrono::nanoseconds(1'600'000'000'123'456'789));
    // The link comes before the times are set, because a new entry changes the modification time
    // of its folder.
    must(os::create_link("../outside", project / "link"));
    for (auto path : {"", "chapters", "chapters/a.tex"}) {
        must(os::set_permissions(project / path, 0710));
        must(os::set_modified(project / path, time));
    }
    auto moved = must(move_project(project, memory.path(), progress));
    EXPECT_FALSE(os::exists(project));
    // Only the bytes of the one file count; folders and the link add nothing.
    EXPECT_EQ(progress.copied, text.size());
    EXPECT_EQ(progress.total, text.size());
    EXPECT_TRUE(memory.read("paper/chapters/a.tex") == text);
    EXPECT_EQ(must(os::read_link(moved.path / "link")), "../outside");
    for (auto path : {"", "chapters", "chapters/a.tex"}) {
        auto about = must(os::metadata(moved.path / path));
        EXPECT_EQ(about.permissions, 0710u) << path;
        EXPECT_TRUE(about.modified == time) << path;
    }
}

TEST_F(Relocate, LeavesNothingBehindWhenCancelledOrRefused) {
    progress.cancelled = true;
    EXPECT_TRUE(os::is_cancelled(move_project(project, memory.path(), progress).error()));
    mkfifo((project / "pipe").c_str(), 0600);
    // The move is still marked as cancelled, yet the pipe is what gets reported: the contents are
    // checked before cancelling is noticed.
    EXPECT_TRUE(error_of(move_project(project, memory.path(), progress)).ends_with("file, folder or link."));
    EXPECT_FALSE(os::exists(memory / "paper"));
    EXPECT_TRUE(disk.read("paper/chapters/a.tex") == text);
}

TEST_F(Relocate, TrustsNoCopyThatDiffers) {
    auto copy = must(FolderCopy::plan(project, memory.path()));
    must(copy.write(progress));
    // One letter dropped in front and one added at the end: the size stays the same, so only the
    // time or the bytes can give the damage away.
    auto damaged = memory.write("chapters/a.tex", text.substr(1) + "y");
    // File times follow a coarse clock: written this soon after the original, the copy may show its time.
    const auto original = must(os::metadata(project / "chapters/a.tex")).modified;
    must(os::set_modified(damaged, original + std::chrono::seconds(1)));
    EXPECT_EQ(error_of(copy.verify(progress)), "The copy does not match the original.");
    // With the times equal again, the difference is found by comparing the bytes.
    must(os::set_modified(damaged, original));
    EXPECT_EQ(error_of(copy.verify(progress)), "chapters/a.tex differs from the original.");
    disk.write("paper/new.tex", "");
    // The copy is still damaged, but a change in the project is reported first.
    EXPECT_EQ(error_of(copy.verify(progress)), "The project changed while it was being copied.");
}

}  // namespace
}  // namespace quorbin::core::projects
