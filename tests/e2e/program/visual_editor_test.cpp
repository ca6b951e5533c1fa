#include "e2e/harness/virtual_desktop.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

// The visual editor in the real program: a paper switched from the source editor, typed into, its paragraph
// split, a formula and a word changed, and all of it undone, judged by what reaches the disk.

namespace quorbin::test {
namespace {

const std::string paper = "\\documentclass{article}\n"
                          "\\usepackage{amsmath}\n"
                          "\\begin{document}\n"
                          "\\section{Introduction}\n"
                          "We study curved spaces, where $K = -1$ holds.\n"
                          "\n"
                          "\\begin{itemize}\n"
                          "  \\item the metric $ds^2$,\n"
                          "  \\item the \\textbf{geodesics}.\n"
                          "\\end{itemize}\n"
                          "\\[\n"
                          "  \\int_0^1 x^2 \\, dx = \\frac{1}{3}\n"
                          "\\]\n"
                          "\\begin{tabular}{|l|r|}\n"
                          "  \\hline\n"
                          "  Name & Value \\\\\n"
                          "  \\hline\n"
                          "\\end{tabular}\n"
                          "\\end{document}\n";

/// The line that the caret is put at the end of before the switch.
constexpr int prose_line = 5;

class VisualEditorRoad : public ::testing::Test {
protected:
    Program start() {
        Program program = desktop.launch({.program = QUORBIN_PROGRAM,
                                          .arguments = {project.string()},
                                          .environment = {{"XDG_CONFIG_HOME", (home / "config").string()},
                                                          {"XDG_STATE_HOME", (home / "state").string()},
                                                          {"XDG_CACHE_HOME", (home / "cache").string()},
                                                          {"XDG_DATA_HOME", (home / "data").string()}}});
        desktop.wait_for_window("^Quorbin$");
        // Keys sent before the source editor holds the text and the focus would be lost: wait for the band
        // behind the caret's line, which a focused editor draws right of the text.
        EXPECT_TRUE(eventually([&] { return shows_caret_line(desktop.screenshot()); }));
        return program;
    }
    static bool shows_caret_line(const Screenshot& shot) {
        constexpr std::uint32_t caret_line = 0xf5f5f5;
        const int x = static_cast<int>(0.55 * shot.width);
        for (int y = static_cast<int>(0.1 * shot.height); y < static_cast<int>(0.7 * shot.height); ++y) {
            if (shot.color_at(x, y) == caret_line)
                return true;
        }
        return false;
    }
    std::string source() const { return home.read(project / "main.tex"); }
    /// Saves and waits for the bytes to differ from `before`.
    bool saved_unlike(const std::string& before) const {
        desktop.press("ctrl+s");
        return eventually([&] { return source() != before; });
    }

    VirtualDesktop desktop;
    const TemporaryFolder home;
    const std::filesystem::path project = home / "paper";
};

TEST_F(VisualEditorRoad, TypingSplittingAFormulaAndBoldAreUndoneByteForByte) {
    home.write("paper/main.tex", paper);
    Program program = start();
    // Leave the caret at the end of the prose line, in the source editor.
    desktop.press("ctrl+Home");
    for (int line = 1; line < prose_line; ++line)
        desktop.press("Down");
    // Into the formula, just before its closing dollar.
    desktop.press("End Left Left Left Left Left Left Left Left");

    desktop.press("ctrl+alt+v");
    desktop.keep_picture("visual-editor-switched");
    desktop.type("0");
    ASSERT_TRUE(saved_unlike(paper));
    EXPECT_NE(source().find("where $K = -10$ holds.\n"), std::string::npos) << source();

    const std::string formula = source();
    desktop.press("End");
    desktop.type(" Typed here");
    ASSERT_TRUE(saved_unlike(formula));
    EXPECT_NE(source().find("where $K = -10$ holds. Typed here\n"), std::string::npos) << source();

    // Enter splits the paragraph in the source as a blank line.
    const std::string typed = source();
    desktop.press("Left Left Left Left Return");
    ASSERT_TRUE(saved_unlike(typed));
    EXPECT_NE(source().find("Typed \n\nhere\n"), std::string::npos) << source();
    desktop.keep_picture("visual-editor-split");

    // A word selected with the keyboard is emboldened by the formatting command.
    const std::string split_once = source();
    desktop.press("End ctrl+shift+Left ctrl+b");
    ASSERT_TRUE(saved_unlike(split_once));
    EXPECT_NE(source().find("\n\n\\textbf{here}\n"), std::string::npos) << source();

    // One history for the file: everything typed here is undone, to the original bytes.
    for (int step = 0; step < 16; ++step)
        desktop.press("ctrl+z");
    const std::string split = source();
    ASSERT_TRUE(saved_unlike(split));
    EXPECT_EQ(source(), paper);
}

}  // namespace
}  // namespace quorbin::test
