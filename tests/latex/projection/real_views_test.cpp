#include "latex/projection/projection.h"

#include <gtest/gtest.h>

// The projection over the visual editor's own views.
namespace quorbin::latex::projection {
namespace {

constexpr std::string_view document = "\\documentclass{article}\n\\begin{document}\n\\maketitle\n\n"
                                      "Some \\textbf{bold} prose.\n\nMore prose here.\n\n"
                                      "\\bibliographystyle{plain}\n\\bibliography{refs}\n\n\\end{document}\n";

TEST(RealViews, TheBodyStartsAfterALoneTitleAndTheBibliographyIsFound) {
    Projection projection;
    const std::string text(document);
    projection.sync(1, [&] { return text; }, 0, 0, false);
    EXPECT_EQ(projection.body_start(), text.find("Some"));
    EXPECT_TRUE(projection.bibliography());
    EXPECT_EQ(projection.bibliography_style(), "plain");
    EXPECT_EQ(projection.preamble(), "\\documentclass{article}\n\\begin{document}\n");
}

TEST(RealViews, TypingInAWordKeepsTheOtherViews) {
    Projection projection;
    std::string text(document);
    const At more = text.find("More") + 2;
    projection.sync(1, [&] { return text; }, more, more, false);
    std::vector<std::shared_ptr<const ChunkView>> views;
    for (std::size_t i = 0; i < projection.chunks().size(); ++i)
        views.push_back(projection.view(i));
    text.insert(more, "x");
    const SyncResult typed = projection.sync(2, [&] { return text; }, more + 1, more + 1, false);
    const std::size_t edited = projection.chunk_at(more);
    EXPECT_EQ((std::tuple{typed.start, typed.end, typed.count}),
              (std::tuple{edited, edited + 1, std::size_t{1}}));
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (i != edited)
            EXPECT_EQ(projection.view(i), views[i]) << i;
    }
    EXPECT_EQ(projection.view(edited)->leaves[0].text, "Moxre prose here.");
    // Moving into the bold word opens it; the shown text still maps back to the source.
    const At bold = text.find("bold") + 1;
    const SyncResult moved = projection.sync(2, [&] { return text; }, bold, bold, false);
    EXPECT_EQ(moved.remeasure, (std::vector<std::size_t>{projection.chunk_at(bold)}));
    const auto shown = projection.to_leaf(bold, true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(projection.to_source(shown->leaf, shown->offset, true), bold);
}

}  // namespace
}  // namespace quorbin::latex::projection
