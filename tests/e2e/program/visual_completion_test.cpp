#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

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

TEST(VisualCompletion, ReferencesAndCitationsTypedThereAreCompleted) {
    VirtualDesktop desktop;
    const TemporaryFolder home;
    const Path project = home.write("paper/main.tex", paper).parent_path();
    home.write("paper/refs.bib", bibliography);
    Program program = start_quorbin(desktop, home.path(), {project.string()});
    ASSERT_TRUE(wait_for_source_editor(desktop));

    ASSERT_TRUE(switch_to_visual_editor(desktop));
    desktop.press("ctrl+Home Down End");
    // Each list is waited for before its picture and its Return, and its going before the next is typed.
    const Screenshot without_list = desktop.screenshot();
    const auto complete = [&](std::string typed, std::string_view picture) {
        desktop.type(std::move(typed));
        Screenshot with_list;
        EXPECT_TRUE(eventually([&] {
            with_list = desktop.screenshot();
            return shows_a_new_surface(without_list, with_list);
        })) << picture;
        desktop.keep_picture(picture);
        desktop.press("Return");
        EXPECT_TRUE(eventually([&] { return shows_a_new_surface(desktop.screenshot(), with_list); }))
            << picture;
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
