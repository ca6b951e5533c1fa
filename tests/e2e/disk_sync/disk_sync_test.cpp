#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::test {
namespace {

TEST(DiskSync, EscapeAtTheQuestionAboutAnOutsideChangeKeepsWhatWasTyped) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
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

TEST(DiskSync, AWindowDestroyedFromOutsideEndsTheProgramAndKeepsWhatWasTyped) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));
    const VirtualDesktop::WindowId window = desktop.wait_for_window("^Quorbin$");
    desktop.type("last words ");
    desktop.run("xdotool", {"windowclose", window});
    EXPECT_TRUE(program.wait_for_exit().success());
    EXPECT_EQ(home.read("paper/main.tex"), "last words \\documentclass{article}\n");
}

}  // namespace
}  // namespace quorbin::test
