#include "app/visual/rows/drawn.h"
#include "rows_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::rows::test {
namespace {

using latex::projection::At;

class DrawnTest : public RowsTest {
protected:
    /// What is shown for the source from the start of `from` to the end of `to`.
    std::string between(std::string_view from, std::string_view to) {
        const auto start = source.find(from);
        const auto end = source.find(to, start) + to.size();
        return drawn(doc, At{start}, At{end});
    }
};

TEST_F(DrawnTest, QuotesReadAsTheDocumentShowsThem) {
    open("\\documentclass{article}\n\\begin{document}\n\n\\textbf{Bold} plain\nnext line.\n\n"
         "Second paragraph, see \\cite{knuth} here, and (\\ref{eq}).\n\\end{document}\n");
    EXPECT_EQ(between("\\textbf", "plain"), "Bold plain");
    EXPECT_EQ(between("plain", "next"), "plain next");
    EXPECT_EQ(between("plain", "Second"), "plain next line. Second");
    EXPECT_EQ(drawn(doc, At{50}, At{50}), "");

    // A citation is its chip's text, never the object character that stands for it in the line.
    const std::string chip = between("see", "here");
    EXPECT_EQ(chip.find("\xEF\xBF\xBC"), std::string::npos);
    EXPECT_EQ(chip, "see knuth here");
    // Punctuation around a chip stays where the reader sees it.
    EXPECT_EQ(between("here,", "})."), "here, and (eq).");
    // A range that ends inside the chip stops before it; one that starts inside it takes it whole.
    EXPECT_EQ(between("see", "\\ci"), "see");
    EXPECT_EQ(between("knu", "here"), "knuth here");
    EXPECT_EQ(between("kn", "th"), "");
    // Past the end it stops at the last chunk, whose marker reads as its source.
    EXPECT_EQ(drawn(doc, At{source.find("here")}, At{source.size() + 100}),
              "here, and (eq). \\end{document}");
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
