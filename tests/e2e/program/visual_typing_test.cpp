#include "e2e/harness/virtual_desktop.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

// Typing in the visual editor of the real program: the keys reach the source through the editing rules, and
// undo takes every edit back, whichever editor is shown.

namespace quorbin::test {
namespace {

constexpr std::string_view paper = "\\documentclass{article}\n"
                                   "\\begin{document}\n"
                                   "\\section{Intro}\n"
                                   "Hello world with $x^2$ inline.\n"
                                   "\n"
                                   "\\begin{itemize}\n"
                                   "\\item First\n"
                                   "\\end{itemize}\n"
                                   "\n"
                                   "\\begin{tabular}{|l|l|}\n"
                                   "\\hline\n"
                                   "a & b \\\\\n"
                                   "\\hline\n"
                                   "\\end{tabular}\n"
                                   "\\end{document}\n";

TEST(VisualTyping, KeysEditTheSourceAndUndoTakesThemBack) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", paper).parent_path();
    Program program = desktop.launch({.program = QUORBIN_PROGRAM,
                                      .arguments = {project.string()},
                                      .environment = {{"XDG_CONFIG_HOME", (home / "config").string()},
                                                      {"XDG_STATE_HOME", (home / "state").string()},
                                                      {"XDG_CACHE_HOME", (home / "cache").string()},
                                                      {"XDG_DATA_HOME", (home / "data").string()}}});
    desktop.wait_for_window("^Quorbin$");
    ASSERT_TRUE(eventually([&] { return desktop.screenshot().color_at(500, 700) == 0xffffff; }));

    desktop.press("ctrl+alt+v");
    // The heading's end, a word typed into it, and Enter, which goes on in the paragraph below.
    desktop.press("ctrl+Home End");
    desktop.type(" 50%");
    desktop.press("Return");
    desktop.type("New text ");
    desktop.press("ctrl+s");
    const std::string typed = "\\documentclass{article}\n"
                              "\\begin{document}\n"
                              "\\section{Intro 50\\%}\n"
                              "New text Hello world with $x^2$ inline.\n";
    EXPECT_TRUE(eventually([&] { return home.read("paper/main.tex").starts_with(typed); }))
        << home.read("paper/main.tex");
    desktop.keep_picture("visual-typing");

    for (int step = 0; step < 12; ++step)
        desktop.press("ctrl+z");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] { return home.read("paper/main.tex") == paper; }))
        << home.read("paper/main.tex");
}

}  // namespace
}  // namespace quorbin::test
