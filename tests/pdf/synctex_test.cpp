#include "pdf/synctex.h"
#include "support/gzip.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::pdf {
namespace {

// 6578176 scaled points are 100 points.
constexpr std::string_view recorded = R"(Input:1:/p/./a:b.tex
Input::/p/none.tex
Input:2:/p/a:b.tex
g1,1:0,0
{1
)
(1,9:6578176,13156352:26312704,657818,197345
g1,3:6578176,13156352
xnonsense
(1,9:13156352,13156352:657818,657818,0
)
g1,8:19734528,13156352
k1,8:26312704,13156352:65782
g77,1:20000000,13156352
)
}1
{2
g1,8:0,0
g2,20:0,0
}2
{3
g1,30:0,0
)";

TEST(SyncTex, ForwardSearchGivesTheBoxesOfTheNextLineThatLeftAny) {
    const auto data = SyncTex::parse(recorded);
    const auto boxes = data.forward("/p/a:b.tex", 5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].page, 0u);
    EXPECT_NEAR(boxes[0].rect.y0, 190, 0.01);
    EXPECT_NEAR(boxes[0].rect.width(), 400, 0.01);
    EXPECT_NEAR(boxes[0].rect.height(), 13, 0.01);
    EXPECT_EQ(data.forward("/p/a:b.tex", 10).at(0).page, 1u) << "the second reading of the file";
    EXPECT_TRUE(data.forward("/p/a:b.tex", 21).empty()) << "the page that was cut short";
    EXPECT_TRUE(data.forward("/q/a:b.tex", 1).empty());
}

TEST(SyncTex, InverseSearchLooksInsideTheSmallestBox) {
    const auto data = SyncTex::parse(recorded);
    EXPECT_EQ(data.inverse({0, 120, 195}), (SourceLine{"/p/./a:b.tex", 3}));
    EXPECT_EQ(data.inverse({0, 305, 195}).value().line, 8u);
    EXPECT_EQ(data.inverse({0, 205, 195}).value().line, 9u);
    EXPECT_EQ(data.inverse({0, 600, 700}).value().line, 9u);
    EXPECT_FALSE(data.inverse({2, 0, 0}));
}

TEST(SyncTex, MissingAndDamagedFilesAreErrors) {
    const test::TemporaryFolder folder;
    EXPECT_TRUE(test::error_of(SyncTex::load(folder / "none")).starts_with("opening "));
    EXPECT_TRUE(test::error_of(SyncTex::load(folder.write("cut", gzip::compress(recorded).substr(0, 40))))
                    .starts_with("reading "));
}

}  // namespace
}  // namespace quorbin::pdf
