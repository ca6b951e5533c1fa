#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

// Typing in the visual editor of the real program: the keys reach the source through the editing rules.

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

// Keys that cross the edges of a list item, a table cell and a heading leave a document that still stands:
// every environment closed, the table's grid whole; and undo brings the file back byte for byte.
TEST(VisualTyping, KeysAcrossBoundariesKeepTheDocumentWhole) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", paper).parent_path();
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));

    ASSERT_TRUE(switch_to_visual_editor(desktop));
    // Into the list item, then the table's first cell: prose characters are escaped in both.
    desktop.press("ctrl+Home Down Down End");
    desktop.type(" & more");
    // The editor's own copy pastes back as the source it was, not escaped again.
    desktop.press("shift+Home ctrl+c End ctrl+v");
    desktop.press("Down Home");
    desktop.type("x%");
    // Delete at the end of a cell steps into the next one and then deletes there; Backspace at the start of
    // the first cell only moves: the grid keeps its columns and its row end.
    desktop.press("End Delete Delete");
    desktop.press("Home BackSpace");
    // Backspace at the start of the heading's title makes it a paragraph; Delete at the end of that paragraph
    // does not pull the list into it.
    desktop.press("ctrl+Home BackSpace End Delete");
    desktop.press("ctrl+s");
    std::string edited;
    EXPECT_TRUE(eventually([&] {
        edited = home.read("paper/main.tex");
        return edited.starts_with("\\documentclass{article}\n\\begin{document}\nIntro\nHello world");
    })) << edited;
    desktop.keep_picture("visual-boundaries");

    const auto count = [&](std::string_view needle) {
        std::size_t n = 0;
        for (std::size_t at = edited.find(needle); at != std::string::npos; at = edited.find(needle, at + 1))
            ++n;
        return n;
    };
    for (const std::string_view environment : {"document}", "itemize}", "tabular}"})
        EXPECT_EQ(count(std::string("\\begin{") + std::string(environment)),
                  count(std::string("\\end{") + std::string(environment)))
            << environment;
    EXPECT_NE(edited.find("\\item First \\& moreFirst \\& more\n"), std::string::npos);
    EXPECT_NE(edited.find("\n\\hline\nx\\%a &  \\\\\n\\hline\n"), std::string::npos);
    EXPECT_NE(edited.find("inline.\n\n\\begin{itemize}\n"), std::string::npos);

    for (int step = 0; step < 20; ++step)
        desktop.press("ctrl+z");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] { return home.read("paper/main.tex") == paper; }))
        << home.read("paper/main.tex");
}

}  // namespace
}  // namespace quorbin::test
