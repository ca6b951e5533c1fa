/*
 * Checks that a chapter opened on its own in the visual editor numbers its theorems from its place
 * in the main document. The test writes a small book, opens one chapter, then changes an earlier
 * chapter on disk and switches files. The expected numbers are polled for, because they rest on
 * files other than the open one.
 */
#include "../workspace_fixture.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/disk_sync/disk_sync.h"

#include <fmt/ranges.h>

namespace quorbin::application {
namespace {

class NumberingPreludeTest : public WorkspaceFixture {
protected:
    /// The theorem numbers that the visual editor gives the open file, in order.
    std::vector<std::string> numbers() {
        std::vector<std::string> found;
        for (const auto& chunk : ws().visual_editor->projection.theorem_numbers()) {
            for (const auto& number : chunk)
                found.push_back(number.text);
        }
        return found;
    }
};

TEST_F(NumberingPreludeTest, AChapterOpenedAloneCountsItsTheoremsFromItsPlaceInTheBook) {
    folder.write("paper/main.tex", "\\documentclass{book}\n\\usepackage{amsthm}\n\\input{macros}\n"
                                   "\\begin{document}\n\\include{chapters/one}\n\\include{chapters/two}\n"
                                   "\\end{document}\n");
    // Lemmas share the theorem counter, which restarts with each chapter, so the second chapter
    // gives 2.1 and then 2.2 across both kinds.
    folder.write("paper/macros.tex", "\\newtheorem{thm}{Theorem}[chapter]\n\\newtheorem{lem}[thm]{Lemma}\n");
    folder.write("paper/chapters/one.tex", "\\chapter{One}\n\n\\begin{thm}a\\end{thm}\n");
    folder.write("paper/chapters/two.tex", "\\chapter{Two}\n\n\\begin{thm}b\\end{thm}\n\n"
                                           "\\begin{lem}c\\end{lem}\n");
    open_project();
    open_file("chapters/two.tex");
    run(&Workspace::toggle_visual);
    EXPECT_TRUE(wait_until([&] { return numbers() == std::vector<std::string>{"2.1", "2.2"}; }))
        << fmt::format("{}", fmt::join(numbers(), " "));

    // Another chapter written before it moves it on.
    folder.write("paper/chapters/one.tex", "\\chapter{One}\n\n\\begin{thm}a\\end{thm}\n\n\\chapter{More}\n");
    // The first file now holds two chapters, which makes Two the third. Each round moves time on
    // by the disk sync's batch delay, since the change comes from disk.
    EXPECT_TRUE(wait_until([&] {
        advance(disk_sync::DiskSync::batch_delay);
        return numbers() == std::vector<std::string>{"3.1", "3.2"};
    })) << fmt::format("{}", fmt::join(numbers(), " "));

    // The first chapter counts from the start of the book.
    open_file("chapters/one.tex");
    EXPECT_TRUE(wait_until([&] { return numbers() == std::vector<std::string>{"1.1"}; }));
}

}  // namespace
}  // namespace quorbin::application
