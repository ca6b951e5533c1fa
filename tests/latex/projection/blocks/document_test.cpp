#include "latex/projection/projection.h"

#include <gtest/gtest.h>

// A whole document through the projection with the real view builder.

namespace quorbin::latex::projection {
namespace {

std::string kind_of(const ChunkView& view) {
    static constexpr std::string_view names[] = {"Callout", "Heading", "Paragraph",  "Caption", "List",
                                                 "Quote",   "Float",   "Subfloat",   "Table",   "Picture",
                                                 "Title",   "Source",  "Unsupported"};
    return std::string(names[view.blocks.at(0).value.index()]);
}

TEST(Document, EachChunkShowsAsItsStructure) {
    std::string document = "\\documentclass{article}\n\\newtheorem{conj}{Conjecture}\n\\begin{document}\n"
                           "\\section{Intro}\nSome \\textbf{bold} words.\n\n"
                           "\\begin{itemize}\n\\item one\n\\end{itemize}\n\n"
                           "\\begin{conj}\nAll is well.\n\\end{conj}\n\n"
                           "\\begin{tabular}{ll}\na & b\n\\end{tabular}\n\n"
                           "\\end{document}\n";
    Projection projection;
    projection.sync(
        1, [&] { return document; }, latex::projection::At{document.size()},
        latex::projection::At{document.size()}, false);
    std::vector<std::string> kinds;
    for (std::size_t i = 0; i < projection.chunks().size(); ++i) {
        kinds.push_back(kind_of(*projection.view(i)));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"Picture", "Heading", "Paragraph", "List", "Callout", "Table",
                                               "Picture"}));
    const auto conjecture = projection.view(4);
    EXPECT_EQ(std::get<block::Callout>(conjecture->blocks[0].value).title, "Conjecture");
}

}  // namespace
}  // namespace quorbin::latex::projection
