#include "os/files.h"
#include "os/temporary.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace quorbin::os {
namespace {

using test::error_of;
using test::must;

TEST(Paths, CompareWholeComponents) {
    EXPECT_EQ(strip_prefix("/a/b/c.tex", "/a/"), Path("b/c.tex"));
    EXPECT_EQ(strip_prefix("/a", "/a"), Path());
    EXPECT_FALSE(starts_with("/ab", "/a"));
    EXPECT_EQ(normalized("/../a/./b/../c/"), "/a/c");
    EXPECT_EQ(file_name("/x/data/"), "data");
    EXPECT_EQ(file_name("/x/.."), std::nullopt);
}

TEST(Paths, SurviveAFileUrl) {
    Path path = "/thèse 100%/a#b?.tex";
    EXPECT_EQ(path_of_file_url(file_url(path)), path);
    EXPECT_EQ(path_of_file_url("file://localhost/a%20b#top"), "/a b");
    for (auto url : {"file://elsewhere/a", "https://example.org/a", "file:///a%00b"})
        EXPECT_EQ(path_of_file_url(url), std::nullopt) << url;
}

TEST(Files, ReadsAreBounded) {
    test::TemporaryFolder folder;
    auto file = folder.write("a", "12345");
    EXPECT_EQ(must(read_file(file, 5)), "12345");
    EXPECT_EQ(must(read_part(file, 1, 3)), "234");
    EXPECT_EQ(read_file(file, 4).error().code(), std::errc::file_too_large);
    EXPECT_TRUE(read_file(folder / "none").error().is_not_found());

    // This one claims to be empty.
    EXPECT_EQ(read_file("/proc/self/status", 10).error().code(), std::errc::file_too_large);
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(error_of(read_file(folder / "pipe")), "not a regular file");
    EXPECT_EQ(error_of(read_file("/dev/zero")), "not a regular file");
}

TEST(Files, AtomicWritesMakeFoldersAndKeepPermissions) {
    test::TemporaryFolder folder;
    auto file = folder / "new" / std::string(255, 'x');
    must(write_atomic(file, "one"));
    for (unsigned permissions : {0600, 0777}) {
        must(set_permissions(file, permissions));
        must(write_atomic(file, "two"));
        EXPECT_EQ(must(metadata(file)).permissions, permissions);
    }
    EXPECT_EQ(must(read_file(file)), "two");
    EXPECT_EQ(must(list_folder(folder / "new")).size(), 1u);
}

TEST(Files, AFailedAtomicWriteLeavesNothingBehind) {
    test::TemporaryFolder folder;
    folder.write("target/inside", "kept");
    EXPECT_THAT(error_of(write_atomic(folder / "target", "x")), testing::StartsWith("replacing /"));
    EXPECT_EQ(must(list_folder(folder.path())).size(), 1u);
    EXPECT_EQ(error_of(write_atomic("/", "x")), "target path has no parent directory");
}

TEST(Files, FoldersSyncWhereTheFileSystemHasNamesToSync) {
    test::TemporaryFolder folder;
    must(sync_folder(folder.path()));
    must(sync_folder(folder / "gone"));
    // A file system of this kind refuses to sync a folder with EINVAL: a save into one is still a save.
    must(sync_folder("/proc/self"));
    EXPECT_FALSE(sync_folder(folder.write("file", "")));
}

TEST(Files, CarefulCallsLeaveExistingFilesAlone) {
    test::TemporaryFolder folder;
    auto a = folder.write("a", "first");
    auto b = folder.write("b", "second");
    must(create_link(a, folder / "link"));
    must(os::copy_file(a, folder / "link"));
    EXPECT_EQ(rename_new(b, a).error().code(), std::errc::file_exists);
    EXPECT_EQ(write_new_file(a, "x").error().code(), std::errc::file_exists);
    EXPECT_EQ(folder.read("a"), "first");
    EXPECT_EQ(must(list_folder(folder.path())).back().kind, FileKind::Link);
}

// A file just written on a volume that keeps whole seconds shows a time that another program's write within
// the same second leaves too: it gives no stamp, and is read back to be told for ours. A time kept to the
// nanosecond, once the clock has moved past it, gives one.
TEST(Files, ATemporaryFileKeptInWholeSecondsGivesNoStamp) {
    using namespace std::chrono;
    test::TemporaryFolder folder;
    const Path path = folder / ".main.tex.tmp";
    auto file = must(TemporaryFile::create(path, folder / "main.tex"));
    must(file.write("ours"));
    must(set_modified(path, floor<seconds>(system_clock::now())));
    EXPECT_FALSE(file.stamp());
    must(set_modified(path, floor<milliseconds>(system_clock::now()) - 50ms + 123ns));
    const auto stamp = file.stamp();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(*stamp, FileStamp::of(must(metadata(path))));
}

}  // namespace
}  // namespace quorbin::os
