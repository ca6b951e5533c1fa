/*
 * Checks the lookup of a user's folders and the trash against a throwaway home. The fixture points
 * HOME at a temporary folder, so the lookups read settings written there, and trashed files land
 * below it, where the tests read them back. Two of the tests override XDG variables on top of
 * that.
 */
#include "os/files.h"
#include "os/trash.h"
#include "os/user.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

namespace quorbin::os {
namespace {

using test::must;

class User : public testing::Test {
protected:
    // Declared before the variable, whose initializer reads its path.
    test::TemporaryFolder home;
    test::ScopedVariable variable{"HOME", home.path()};
};

TEST_F(User, FoldersFollowTheDesktopsSettings) {
    test::ScopedVariable cache("XDG_CACHE_HOME", "/var/mine");
    test::ScopedVariable config("XDG_CONFIG_HOME", "relative/and/ignored");
    EXPECT_EQ(cache_folder(), "/var/mine");
    EXPECT_EQ(config_folder(), home / ".config");
    EXPECT_EQ(downloads_folder(), std::nullopt);
    home.write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Télé\\\"s\"\n");
    EXPECT_EQ(downloads_folder(), home / "Télé\"s");
    // The home itself names no folder of its own.
    home.write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
    EXPECT_EQ(downloads_folder(), std::nullopt);
}

TEST_F(User, TheTrashKeepsNamesakesApartAndRecordsTheirOrigin) {
    must(move_to_trash(home.write("one/a b", "first")));
    home.write("two/a b/inside", "second");
    // The trailing slash must not leave the folder without a name: it is still filed as "a b",
    // with .2 added since the first file took that name.
    must(move_to_trash(home / "two/a b/"));

    EXPECT_FALSE(os::exists(home / "one/a b") || os::exists(home / "two/a b"));
    EXPECT_EQ(home.read(".local/share/Trash/files/a b"), "first");
    EXPECT_EQ(home.read(".local/share/Trash/files/a b.2/inside"), "second");
    EXPECT_THAT(
        home.read(".local/share/Trash/info/a b.2.trashinfo"),
        testing::MatchesRegex("\\[Trash Info]\nPath=/.*/two/a%20b\nDeletionDate=....-..-..T..:..:..\n"));
}

TEST_F(User, TheTrashTakesALinkAndNeverLosesAFile) {
    auto target = home.write("target", "kept");
    must(create_link(target, home / "link"));
    must(move_to_trash(home / "link"));
    EXPECT_TRUE(is_link(home / ".local/share/Trash/files/link"));

    // The trash lies inside this folder and cannot be moved into itself. The one record left is
    // the link's, so the refused move leaves none.
    EXPECT_FALSE(move_to_trash(home / ".local"));
    EXPECT_EQ(must(list_folder(home / ".local/share/Trash/info")).size(), 1u);

    // With a regular file as the data folder, no trash can be made.
    test::ScopedVariable unusable("XDG_DATA_HOME", target);
    EXPECT_FALSE(move_to_trash(target));
    EXPECT_EQ(home.read("target"), "kept");
}

}  // namespace
}  // namespace quorbin::os
