/*
 * Checks the work behind the sidebar's create, rename, delete and move commands without any
 * window. Names typed by the user are first turned into target paths, which needs no disk; the
 * jobs then act on a real project in a temporary home folder. Errors are compared as text, with
 * "no error" standing for success.
 */
#include "app/workspace/sidebar/entry_jobs.h"
#include "os/files.h"
#include "testing/processes.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::application::sidebar {
namespace {

using test::error_of;

TEST(EntryJobs, AskForNamesAndPlaceThem) {
    EXPECT_EQ(name_question(NamePurpose::NewFile, "").title, "New file");
    EXPECT_EQ(name_question(NamePurpose::NewFolder, "chapters").title, "New folder in chapters");
    const auto rename = name_question(NamePurpose::Rename, "chapters/intro.tex");
    EXPECT_EQ(rename.title, "Rename chapters/intro.tex");
    EXPECT_EQ(rename.initial_text, "intro.tex");
    EXPECT_EQ(rename.ok_label, "Rename");

    // An unchanged name gives no target, so there is nothing to rename.
    EXPECT_EQ(name_target(NamePurpose::Rename, "chapters/intro.tex", "intro.tex"), std::nullopt);
    // The typed name is relative to the folder the entry is in, not to the project root:
    // "parts/intro.tex" typed for an entry in chapters lands in chapters/parts.
    EXPECT_EQ(name_target(NamePurpose::Rename, "chapters/intro.tex", "parts/intro.tex"),
              "chapters/parts/intro.tex");
    // A difference in case alone still counts as a new name.
    EXPECT_EQ(name_target(NamePurpose::Rename, "intro.tex", "Intro.tex"), "Intro.tex");
    EXPECT_EQ(name_target(NamePurpose::NewFile, "", "a.tex"), "a.tex");
    EXPECT_EQ(name_target(NamePurpose::NewFolder, "figures", "x/y"), "figures/x/y");
}

class EntryJobsOnDisk : public testing::Test {
protected:
    // Has to be declared first, since the members below are built from it in order.
    test::TemporaryFolder home;
    test::ScopedVariable home_variable{"HOME", home.path()};
    // Unset so that the Trash is found under HOME, at .local/share/Trash in the temporary folder,
    // and not in the real user's data folder.
    test::ScopedVariable data_variable{"XDG_DATA_HOME", std::nullopt};
    core::Project project = [&] {
        home.write("paper/main.tex", "");
        return test::must(core::Project::open(home / "paper"));
    }();
};

TEST_F(EntryJobsOnDisk, CreateOnlyWhatIsNotThere) {
    EXPECT_EQ(error_of(create_file(project, "chapters/new.tex")), "no error");
    EXPECT_TRUE(os::is_file(home / "paper/chapters/new.tex"));
    // Missing parents are created along the way, which makes figures/x.tex a folder. The next line
    // shows that a folder blocks a file of the same name.
    EXPECT_EQ(error_of(create_folder(project, "figures/x.tex/deep")), "no error");
    EXPECT_EQ(error_of(create_file(project, "figures/x.tex")), "figures/x.tex already exists");
    EXPECT_EQ(error_of(create_folder(project, "main.tex")), "main.tex already exists");
    EXPECT_EQ(error_of(create_file(project, "../outside.tex")),
              "path '../outside.tex' is outside the project root");
    EXPECT_EQ(home.read("paper/main.tex"), "");
}

TEST_F(EntryJobsOnDisk, TrashALinkAndNotWhatItLeadsTo) {
    // A file where the Trash keeps its info folder makes the move fail. The entry must then still
    // be in its place.
    home.write(".local/share/Trash/info", "not a folder");
    EXPECT_TRUE(error_of(trash_entry(project, "main.tex"))
                    .starts_with(fmt::format("Couldn't move {} to the Trash: ", home / "paper/main.tex")));
    EXPECT_EQ(home.read("paper/main.tex"), "");
    ASSERT_TRUE(os::remove_file(home / ".local/share/Trash/info"));

    home.write("paper/figures/a.png", "picture");
    ASSERT_TRUE(os::create_link(home / "paper/figures", home / "paper/shortcut"));
    EXPECT_EQ(error_of(trash_entry(project, "shortcut")), "no error");
    // The link itself is gone, while the picture in the folder it points to is still there.
    EXPECT_FALSE(os::is_link(home / "paper/shortcut"));
    EXPECT_EQ(home.read("paper/figures/a.png"), "picture");

    EXPECT_EQ(error_of(trash_entry(project, "figures")), "no error");
    EXPECT_EQ(home.read(".local/share/Trash/files/figures/a.png"), "picture");
    EXPECT_EQ(error_of(trash_entry(project, "")), "cannot move the project root to the Trash");

    EXPECT_EQ(error_of(trash_entry(project, ".git/config")),
              "access to '.git/config' is not allowed (files inside .git are protected)");
}

TEST_F(EntryJobsOnDisk, FollowTheMainDocument) {
    EXPECT_FALSE(settings_main_under(project, "chapters"));
    core::ProjectSettings settings;
    settings.main_document = "chapters/thesis.tex";
    ASSERT_TRUE(project.save_settings(settings));
    EXPECT_TRUE(settings_main_under(project, "chapters"));
    // "chapter" is a prefix of the text "chapters/thesis.tex" but not a folder on its path, so
    // whole path parts have to be compared.
    EXPECT_FALSE(settings_main_under(project, "chapter"));

    EXPECT_FALSE(move_main_document(settings, "chapter", "parts"));
    EXPECT_TRUE(move_main_document(settings, "chapters", "parts"));
    EXPECT_EQ(settings.main_document, "parts/thesis.tex");
    // No new place means the entry was deleted. Here the entry is the main document itself and not
    // a folder above it, and the setting is cleared.
    EXPECT_TRUE(move_main_document(settings, "parts/thesis.tex", std::nullopt));
    EXPECT_EQ(settings.main_document, std::nullopt);
}

}  // namespace
}  // namespace quorbin::application::sidebar
