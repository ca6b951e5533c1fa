#include "e2e/harness/virtual_desktop.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::test {
namespace {

TEST(DiskSync, EscapeAtTheQuestionAboutAnOutsideChangeKeepsWhatWasTyped) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", "\\documentclass{article}\n").parent_path();
    Program program = desktop.launch({.program = QUORBIN_PROGRAM,
                                      .arguments = {project.string()},
                                      .environment = {{"XDG_CONFIG_HOME", (home / "config").string()}}});
    desktop.wait_for_window("^Quorbin$");
    // Once the autosave has written it, the file is open and the editor has the keyboard.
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
