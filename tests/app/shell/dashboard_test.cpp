/*
 * Works the dashboard as a user would, with keys, row menus and folder panels, and compares the
 * resulting list of recent projects and the folders on disk. Cases begin with launch or
 * launch_with, which fills the list in the given order, and use recent() to read it back relative
 * to the temporary folder. Opening a project moves it to the top, which is how several cases tell
 * which one was opened.
 */
#include "app/dashboard/pieces.h"
#include "application_fixture.h"
#include "testing/processes.h"

namespace quorbin::application {
namespace {

using Names = std::vector<std::string>;

class DashboardTest : public ApplicationFixture {
protected:
    void choose_in_row_menu(std::size_t row, std::string_view item) {
        // Rows count from 0 at the top of the list.
        click(center_of({"recent-menu", row}));
        finish_animations();
        click_text(item);
    }

    bool comes_to_list(const Names& projects) {
        // Creating, moving and trashing may finish later, so the list is polled. Its order has to
        // match as well.
        return wait_until([&] { return recent() == projects; });
    }
};

TEST_F(DashboardTest, ACardLeadsToANewProjectOfItsTemplate) {
    launch();
    click_text("Thesis");
    type("a/b");
    press("enter");
    // A name with a slash is refused, so the question of where to put the project is not reached.
    EXPECT_TRUE(desktop().open_panels.empty());

    // Selects the refused name so that typing replaces it. The spaces around the new one are
    // trimmed.
    press("cmd-a");
    type(" phd ");
    press("enter");
    answer_folder_panel(folder.path());
    EXPECT_TRUE(comes_to_list({"phd"}));
    EXPECT_TRUE(os::is_file(folder / "phd/references.bib"));
}

TEST_F(DashboardTest, TheKeysMoveRoundTheMatchesWhileTyping) {
    launch_with({"2024/Thesis", "letter", "2024/thesis-old"});
    type("thesis 2024");
    EXPECT_FALSE(shows("letter"));
    // Both words must match, in either order and whatever the case, which leaves two rows. Going
    // up from the first wraps round to the last, "2024/thesis-old".
    press("up enter");
    EXPECT_EQ(recent(), (Names{"2024/thesis-old", "2024/Thesis", "letter"}));

    press("cmd-shift-p");
    type("?");
    click_text("Clear search");
    // The list now reads thesis-old, Thesis, letter, so two steps down from the top reach the
    // third.
    press("down down enter");
    EXPECT_EQ(recent().front(), "letter");
}

TEST_F(DashboardTest, ARowsMenuRenamesMovesAndTrashesWithoutOpening) {
    launch_with({"first", "second"});
    choose_in_row_menu(1, "Rename…");
    type("first");
    press("enter");
    EXPECT_EQ(recent(), (Names{"first", "second"}));
    // The taken name was refused but stays in the field, so this is added to it and gives
    // "first-draft".
    type("-draft");
    press("enter");
    EXPECT_EQ(recent(), (Names{"first", "first-draft"}));

    advance(std::chrono::seconds(10));
    choose_in_row_menu(1, "Move…");
    // Writing a file is a short way to create the folder that is then chosen.
    answer_folder_panel(folder.write("archive/note", "").parent_path());
    EXPECT_TRUE(comes_to_list({"first", "archive/first-draft"}));
    EXPECT_TRUE(os::is_file(folder / "archive/first-draft/main.tex"));

    choose_in_row_menu(0, "Move to Trash…");
    // The menu item with the ellipsis only asks; this button confirms.
    click_text("Move to Trash");
    EXPECT_TRUE(comes_to_list({"archive/first-draft"}));
    EXPECT_FALSE(os::exists(folder / "first"));
}

TEST_F(DashboardTest, TheFolderPanelStartsBesideTheProjectOpenedLast) {
    launch_with({"2024/thesis", "letter"});
    press("cmd-o");
    settle();
    ASSERT_EQ(desktop().open_panels.size(), 1u);
    EXPECT_EQ(desktop().open_panels.front().options.folder, folder / "2024");
    EXPECT_EQ(desktop().open_panels.front().options.prompt, "Open LaTeX project");
}

TEST_F(DashboardTest, CatchesUpWithMissingFoldersAndANewEngine) {
    // This folder does not exist yet, so no engine can be found at the start.
    const test::ScopedVariable path("PATH", (folder / "bin").string());
    launch_with({"gone"});
    EXPECT_TRUE(shows("No TeX engine found"));

    std::filesystem::remove_all(folder / "gone");
    std::filesystem::create_directory(folder / "bin");
    test::write_script(folder / "bin/lualatex", "");
    press("cmd-shift-p");
    EXPECT_TRUE(wait_until([&] { return shows("Not found"); }));
    EXPECT_FALSE(shows("No TeX engine found"));
}

TEST(TildePath, ShortensWholeComponentsOnly) {
    // "/home/anna" begins with the same letters as the home folder but is a different one, so it
    // must not become "~a".
    for (const auto& [path, shown] :
         {std::pair{"/home/ann", "~"}, {"/home/ann/paper", "~/paper"}, {"/home/anna", "/home/anna"}})
        EXPECT_EQ(dashboard::tilde_path(path, "/home/ann"), shown);
}

}  // namespace
}  // namespace quorbin::application
