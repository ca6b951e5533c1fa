#include "e2e/harness/virtual_desktop.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::test {
namespace {

/// Whether an editor has the keyboard: the band behind the caret's line shows in the source column, which
/// text never reaches this far right. Keys typed before that would go nowhere.
bool editor_has_keyboard(const Screenshot& shot) {
    const int x = static_cast<int>(0.55 * shot.width);
    for (int y = shot.height / 10; y < shot.height * 7 / 10; ++y) {
        if (shot.color_at(x, y) == 0xf5f5f5)
            return true;
    }
    return false;
}

TEST(DiskSync, EscapeAtTheQuestionAboutAnOutsideChangeKeepsWhatWasTyped) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    Program program = desktop.launch({.program = QUORBIN_PROGRAM,
                                      .arguments = {project.string()},
                                      .environment = {{"XDG_CONFIG_HOME", (home / "config").string()}}});
    desktop.wait_for_window("^Quorbin$");
    ASSERT_TRUE(eventually([&] { return editor_has_keyboard(desktop.screenshot()); }));
    desktop.type("kept ");
    ASSERT_TRUE(eventually([&] { return home.read("paper/main.tex") == "kept \\documentclass{article}\n"; }));
    desktop.type("more ");
    home.write("paper/main.tex", "theirs\n");
    desktop.wait_for_window("changed on disk");
    desktop.keep_picture("outside-change-question");
    desktop.press("Escape");
    desktop.wait_for_window("^Quorbin$");
    // Keeping it counts as an edit: the autosave then writes it over the other version.
    EXPECT_TRUE(eventually([&] {
        return home.read("paper/main.tex") == "kept more \\documentclass{article}\n";
    })) << home.read("paper/main.tex");
    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
