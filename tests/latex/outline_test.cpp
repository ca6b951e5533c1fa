#include "latex/outline.h"

#include <gtest/gtest.h>

namespace quorbin::latex {
namespace {

TEST(Outline, ListsLiveHeadingsWithRelativeLevels) {
    const auto found =
        headings("\\subsection{A}\n% \\part{No}\n\\section*{B\n  C}\n\\def\\x{\\part{No}}\\paragraph{}");
    EXPECT_EQ(found, (std::vector<Heading>{{"A", 1, 0}, {"B C", 0, 2}, {"", 3, 4}}));
    EXPECT_TRUE(headings("text").empty());
}

TEST(Outline, CleansTitles) {
    const std::pair<std::string, std::string_view> cases[] = {
        {R"(The \emph{best} \textbf {way})", "The best way"},
        {R"($O(n^{2})$ {time} \${x})", "$O(n^{2})$ time $x"},
        {R"(\texorpdfstring{$\alpha$}{alpha} decay)", "alpha decay"},
        {R"(\href{a\}b}{Site})", "Site"},
        {R"(See \cite[{p}]{a~b} \'{e})", R"(See \cite[{p}]{a~b} \'e)"},
        {R"(A~B\\C\ 50\% \& \é)", R"(A B C 50% & \é)"},
        {R"(\foo[open)", R"(\foo[open)"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(headings("\\section{" + source + "}").at(0).title, expected);
}

}  // namespace
}  // namespace quorbin::latex
