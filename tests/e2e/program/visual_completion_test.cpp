#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Completion in the visual editor of the real program: a reference and a citation typed there list the
// project's labels and bibliography keys, and Enter takes the first.

namespace quorbin::test {
namespace {

constexpr std::string_view paper = "\\documentclass{article}\n"
                                   "\\begin{document}\n"
                                   "\\section{Intro}\\label{sec:intro}\n"
                                   "Hello world.\n"
                                   "\n"
                                   "\\bibliographystyle{plain}\n"
                                   "\\bibliography{refs}\n"
                                   "\\end{document}\n";

constexpr std::string_view bibliography = "@book{knuth84,\n"
                                          "  author = {Donald Knuth},\n"
                                          "  title = {The TeXbook},\n"
                                          "  year = {1984},\n"
                                          "}\n";

/// The colour of the list's lit row, which runs across the list and nothing else in this window draws: the
/// files column's chosen row is a shade away from it.
constexpr std::uint32_t lit_row = 0xf2f8ff;

/// Whether `shot` shows the list: its lit row, a run of the row's colour as wide as a list.
bool shows_list(const Screenshot& shot) {
    constexpr int tolerance = 1;
    constexpr int narrowest = 100;
    for (int y = 0; y < shot.height; ++y) {
        int run = 0;
        for (int x = 0; x < shot.width; ++x) {
            run = near(shot.color_at(x, y), lit_row, tolerance) ? run + 1 : 0;
            if (run >= narrowest)
                return true;
        }
    }
    return false;
}

TEST(VisualCompletion, ReferencesAndCitationsTypedThereAreCompleted) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", paper).parent_path();
    home.write("paper/refs.bib", bibliography);
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));

    ASSERT_TRUE(switch_to_visual_editor(desktop));
    desktop.press("ctrl+Home Down End");
    // Each list is waited for by its lit row before its picture and its Return, and its going before the next
    // is typed. A screen compared with one taken as the keys went would take whatever the editor drew after
    // them, still drawing under load, for the list, and wait in vain for it to go.
    const auto complete = [&](std::string typed, std::string_view picture) {
        desktop.type(std::move(typed));
        EXPECT_TRUE(eventually([&] { return shows_list(desktop.screenshot()); })) << picture;
        desktop.keep_picture(picture);
        desktop.press("Return");
        EXPECT_TRUE(eventually([&] { return !shows_list(desktop.screenshot()); })) << picture;
    };
    complete(" See \\ref{", "visual-completion-ref");
    complete(" and \\cite{", "visual-completion-cite");
    desktop.type(".");
    desktop.press("ctrl+s");
    EXPECT_TRUE(eventually([&] {
        return home.read("paper/main.tex").find("Hello world. See \\ref{sec:intro} and \\cite{knuth84}.\n") !=
               std::string::npos;
    })) << home.read("paper/main.tex");
}

}  // namespace
}  // namespace quorbin::test
