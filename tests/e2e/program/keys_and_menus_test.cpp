#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

// The everyday keys and the menu bar, pressed and clicked as a writer does: the program is judged by what it
// saves and by whether it leaves when asked.

namespace quorbin::test {
namespace {

// Where the menu bar draws the title "Insert" and the menu's first item, "Section", in the window.
constexpr int insert_x = 179;
constexpr int insert_y = 16;
constexpr int section_x = 189;
constexpr int section_y = 50;
/// Between the item's name and its keys, where its row is lit under the pointer.
constexpr int section_row_x = 260;
constexpr std::uint32_t lit_row = 0xf5f5f5;
// In the file tree's row of the open file, which is lit while the file is open.
constexpr int open_row_x = 149;
constexpr int open_row_y = 125;
constexpr std::uint32_t sidebar = 0xfafafa;

TEST(KeysAndMenus, TheEditorsKeysAndAMenuItemEditTheTextAndCtrlWLeavesStepByStep) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project =
        home.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\nword\n\\end{document}\n")
            .parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));

    desktop.press("Down Down shift+End ctrl+b");
    desktop.press("ctrl+k");
    desktop.type("https://example.org");
    desktop.press("Return");
    desktop.press("ctrl+a ctrl+c ctrl+End ctrl+v");
    // The window manager holds a click back until it has seen it, while keys pass on: typed before the window
    // has taken the click, they would reach the menu, which still has the keyboard. So the keys wait until
    // the menu, open with its row lit under the pointer, has gone. Both are told by what the menu draws:
    // a screen that holds still may be that of a program stopped before it drew the menu.
    desktop.click(insert_x, insert_y);
    desktop.move_mouse(section_x, section_y);
    Screenshot lit;
    ASSERT_TRUE(eventually([&] {
        lit = desktop.screenshot();
        return lit.color_at(section_row_x, section_y) == lit_row;
    }));
    desktop.click(section_x, section_y);
    ASSERT_TRUE(eventually([&] { return shows_a_new_surface(desktop.screenshot(), lit); }));
    desktop.type("Two");
    desktop.press("ctrl+s");
    // The link brings its package.
    const std::string once = "\\documentclass{article}\n\\usepackage{hyperref}\n\\begin{document}\n"
                             "\\textbf{\\href{https://example.org}{word}}\n\\end{document}\n";
    const std::string expected = once + once + "\\section{Two}";
    EXPECT_TRUE(eventually([&] { return home.read("paper/main.tex") == expected; }))
        << home.read("paper/main.tex");
    desktop.keep_picture("keys-and-menus");

    // The file, then the project, then the window, which was the last.
    desktop.press("ctrl+w");
    EXPECT_TRUE(eventually([&] { return desktop.screenshot().color_at(open_row_x, open_row_y) == sidebar; }));
    desktop.press("ctrl+w");
    EXPECT_TRUE(eventually([&] { return desktop.screenshot().color_at(20, 400) == 0xffffff; }));
    desktop.press("ctrl+w");
    EXPECT_TRUE(program.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
