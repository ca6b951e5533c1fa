#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

// The PDF in a window of its own, under a real window manager: it opens with a project whose view was left
// that way, takes the project's keys, hands the keyboard to the other window at each jump between source
// and page, and its close button gives the page back to the project's window.

namespace quorbin::test {
namespace {

/// Whether most of a column of the window's lower half, right of the text, is page white: the grey around the
/// page, or an empty pane, is not.
bool shows_a_page(const Screenshot& shot, double column) {
    const int x = static_cast<int>(column * shot.width);
    const int top = static_cast<int>(0.5 * shot.height);
    const int bottom = static_cast<int>(0.8 * shot.height);
    int white = 0;
    for (int y = top; y < bottom; ++y)
        white += shot.color_at(x, y) == 0xffffff;
    return white > (bottom - top) * 9 / 10;
}

/// Text enough to fill the page, so that a point in the middle of the view has a source line.
std::string document() {
    std::string text = "\\documentclass{article}\n\\begin{document}\n";
    for (int line = 1; line <= 40; ++line)
        text += fmt::format("Line {} of a page that fills the view from top to bottom.\n\n", line);
    return text + "\\end{document}\n";
}

TEST(DetachedPdf, TakesTheKeysHandsOverTheKeyboardAndGivesThePageBack) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const auto project = home / "projects" / "Paper";
    home.write("projects/Paper/main.tex", document());
    home.write("config/Quorbin/prefs.json", R"({"view": {"layout": "pdf-window"}})");
    // The main window may have the keyboard for a moment only, before the PDF's window takes it.
    Program program = start_quorbin(desktop, home.path(), {project.string()}, "^Paper \\(PDF\\)$");

    // Save and compile, pressed here, is the project's.
    desktop.press("ctrl+s");
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(project / ".quorbin/build/main.pdf"); }));
    EXPECT_TRUE(eventually([&] { return shows_a_page(desktop.screenshot(), 0.85); }));
    desktop.keep_picture("detached-pdf");

    // From the page to its source line, which the project's window shows, and back.
    desktop.press("alt+Left");
    desktop.wait_for_window("^Quorbin$");
    desktop.press("alt+Right");
    desktop.wait_for_window("^Paper \\(PDF\\)$");

    desktop.close_window();
    desktop.wait_for_window("^Quorbin$");
    EXPECT_TRUE(
        eventually([&] { return home.read("config/Quorbin/prefs.json").contains("\"side-by-side\""); }));
    EXPECT_TRUE(eventually([&] { return shows_a_page(desktop.screenshot(), 0.93); }));
    desktop.keep_picture("detached-pdf-given-back");

    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
}

}  // namespace
}  // namespace quorbin::test
