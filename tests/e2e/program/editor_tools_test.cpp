#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

// The editor's tools as a writer reaches them, by keys alone: the program is judged by what it saves.

namespace quorbin::test {
namespace {

TEST(EditorTools, GoToLineFindsItsLineAndABegunEnvironmentClosesItself) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project =
        home.write("paper/main.tex",
                   "\\documentclass{article}\n\\begin{document}\nfirst\nsecond\n\\end{document}\n")
            .parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));

    desktop.press("ctrl+l");
    desktop.type("+4");
    desktop.press("Return");
    // Refused: the prompt stays for a whole number.
    desktop.press("ctrl+a");
    desktop.type("4");
    desktop.press("Return End Return");
    desktop.type("\\begin{itemize}");
    desktop.type("one");
    desktop.press("ctrl+s");
    const std::string expected =
        "\\documentclass{article}\n\\begin{document}\nfirst\nsecond\n\\begin{itemize}\n  \\item one\n"
        "\\end{itemize}\n\\end{document}\n";
    EXPECT_TRUE(eventually([&] { return home.read("paper/main.tex") == expected; }))
        << home.read("paper/main.tex");
    desktop.keep_picture("editor-tools");
    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
