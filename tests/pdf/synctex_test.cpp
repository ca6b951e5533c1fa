#include "os/process.h"
#include "pdf/synctex.h"
#include "support/gzip.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>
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
    EXPECT_EQ(data.inverse({0, 600, 700}).value().line, 8u) << "in the nearest line, what is nearest in x";
    EXPECT_FALSE(data.inverse({2, 0, 0}));
}

// As pdflatex writes it: the page and text blocks are tagged with line 13, where the document ended.
constexpr std::string_view paper = R"(Input:1:/p/main.tex
{1
[1,13:4736286,46220574:26673152,41484288,0
[1,13:8799518,44254494:22609920,36044800,0
(1,10:18811438,11873337:12598000,491520,163840
x1,10:19157854,11873337
)
(1,13:8799518,13052985:22609920,447828,127431
h1,12:8799518,13052985:983040,0,0
x1,12:10729190,13052985
g1,12:10947643,13052985
x1,12:13559988,13052985
k1,13:31409438,13052985:17121271
g1,13:31409438,13052985
)
]
]
}1
)";

// As pdflatex writes a slide, whose body is set at once and tagged with line 20, where the frame ends: the
// frame's box, a footline box written twice, its title (a band around the title's line), two item lines and
// boxes that hold nothing.
constexpr std::string_view slide = R"(Input:1:/p/talk.tex
{1
(1,20:0,17900937:23867907,17900937,0
(1,20:0,17900937:7956000,567900,0
g1,20:0,17900937
)
(1,20:0,17900937:7956000,567900,0
g1,20:0,17900937
)
[1,20:717621,17332961:22432665,17332961,0
(1,20:0,1813548:23867907,1813548,0
(1,20:0,1675000:23867907,1179000,0
g1,20:0,1675000
)
)
(1,20:717621,0:-717621,0,0
g1,20:717621,0
)
(1,20:2148000,7371000:20998000,491520,146400
x1,20:2148000,7371000
)
(1,20:2148000,8459000:20998000,491520,146400
x1,20:2148000,8459000
)
]
)
}1
)";

// A figure whose graphic and caption are on one source line, a display after the words of its line, a line
// with a formula's part in it, and a page's text block and running head tagged with the line where TeX
// shipped the page out.
constexpr std::string_view figure = R"(Input:1:/p/paper.tex
{1
[1,30:4736286,46220574:26673152,41484288,0
(1,7:8799518,20000000:13156352,9868000,0
h1,7:8799518,20000000:13156352,9868000,0
)
(1,7:8799518,21500000:22609920,455111,127431
x1,7:8799518,21500000
)
(1,9:8799518,25000000:22609920,455111,127431
x1,9:8799518,25000000
)
(1,9:12000000,27400000:6578176,1315635,657818
x1,9:12000000,27400000
)
]
(1,15:8799518,30000000:22609920,455111,127431
x1,15:8799518,30000000
(1,15:12000000,30000000:300000,150000,50000
x1,15:12000000,30000000
)
)
[1,12:8799518,44254494:22609920,36044800,0
]
(1,12:8799518,6000000:22609920,455111,127431
x1,12:8799518,6000000
)
}1
)";

// Two columns, as TeX sets them: each column's vertical box in a box of the line that puts them side by side,
// tagged with the line where the page was shipped out. The column holds a line and, narrower, a display.
constexpr std::string_view columns = R"(Input:1:/p/paper.tex
{1
(1,51:6578176,39469056:13156352,32890880,0
[1,51:6578176,39469056:13156352,32890880,0
(1,33:6578176,13156352:13156352,657818,197345
x1,33:6578176,13156352
)
(1,34:9867264,16446464:5920358,1315635,591964
x1,34:9867264,16446464
)
]
)
}1
)";

/// The SyncTeX data of `main` compiled as main.tex in `folder`.
SyncTex compiled(const test::TemporaryFolder& folder, std::string_view main) {
    folder.write("main.tex", main);
    test::must(os::run({"pdflatex", {"-synctex=1", "-interaction=batchmode", "main.tex"}, folder.path()}));
    return test::must(SyncTex::load(folder / "main.synctex.gz"));
}

/// The top of each box, in points.
std::vector<float> tops_of(const std::vector<PageRect>& boxes) {
    std::vector<float> tops;
    for (const PageRect& box : boxes)
        tops.push_back(box.rect.y0);
    return tops;
}

/// Each of `values` rounded to a whole number.
std::vector<int> rounded(const std::vector<float>& values) {
    std::vector<int> whole;
    for (const float value : values)
        whole.push_back(static_cast<int>(std::lround(value)));
    return whole;
}

TEST(SyncTex, ForwardSearchLeavesOutTheBlocksAroundALine) {
    const auto heights = [](const std::vector<PageRect>& boxes) {
        std::vector<int> rounded;
        for (const PageRect& box : boxes)
            rounded.push_back(static_cast<int>(std::lround(box.rect.height())));
        return rounded;
    };
    EXPECT_THAT(heights(SyncTex::parse(slide).forward("/p/talk.tex", 12)),
                testing::ElementsAre(28, 18, 10, 10))
        << "from the top: the title and the items, not the frame, its footline or empty boxes";
    EXPECT_THAT(heights(SyncTex::parse(figure).forward("/p/paper.tex", 7)), testing::ElementsAre(150, 9));
    EXPECT_THAT(heights(SyncTex::parse(figure).forward("/p/paper.tex", 9)), testing::ElementsAre(9, 30));
    EXPECT_THAT(heights(SyncTex::parse(figure).forward("/p/paper.tex", 12)), testing::ElementsAre(9));
    EXPECT_THAT(heights(SyncTex::parse(figure).forward("/p/paper.tex", 15)), testing::ElementsAre(9, 3));
    EXPECT_THAT(heights(SyncTex::parse(paper).forward("/p/main.tex", 13)), testing::ElementsAre(9))
        << "the page's text, tagged with the end of the document, holds the line";
    EXPECT_THAT(heights(SyncTex::parse(columns).forward("/p/paper.tex", 33)), testing::ElementsAre(13));
    EXPECT_THAT(heights(SyncTex::parse(columns).forward("/p/paper.tex", 34)), testing::ElementsAre(29))
        << "a display narrower than its column, not the column around it";
}

// TeX ships a page out when what it reads no longer fits: here, at the end of the display, which goes to the
// next page. The page before's frame, its head, text block and outer boxes, is tagged with that line too.
TEST(SyncTex, ForwardSearchGoesToThePageALineIsSetOnNotTheOneShippedOutWhileTeXReadIt) {
    const test::TemporaryFolder folder;
    const SyncTex data = compiled(folder, R"(\documentclass{book}
\usepackage{amsmath}
\pagestyle{headings}
\begin{document}
\section{One}
\count255=0 \loop Line \the\count255.\par\advance\count255 by 1 \ifnum\count255<40 \repeat
\begin{align}
  a &= b + c \\
  d &= e + f \\
  g &= h + i
\end{align}
Words after it.
\end{document}
)");

    EXPECT_EQ(data.forward(folder / "main.tex", 6).at(0).page, 0u);
    const std::vector<PageRect> end = data.forward(folder / "main.tex", 11);
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.front().page, 1u) << "the display's end, not the page before's frame";
    EXPECT_LT(end.front().rect.height(), 40) << "a line of the display";
    EXPECT_EQ(data.forward(folder / "main.tex", 12).at(0).page, 1u);
}

// Eighty lines of one source line run over the page's end, and the page is shipped out while TeX reads that
// line: its running head is tagged with the line too, though what the line set lies below it.
TEST(SyncTex, ForwardSearchLeavesOutThePagesHeadWhereTheLineSetTextOnThatPage) {
    const test::TemporaryFolder folder;
    const SyncTex data = compiled(folder, R"(\documentclass{book}
\pagestyle{headings}
\begin{document}
\section{One}
\count255=0 \loop Line \the\count255.\par\advance\count255 by 1 \ifnum\count255<80 \repeat
\end{document}
)");

    const std::vector<PageRect> heading = data.forward(folder / "main.tex", 4);
    const std::vector<PageRect> lines = data.forward(folder / "main.tex", 5);
    ASSERT_FALSE(heading.empty());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().page, 0u);
    EXPECT_GT(lines.front().rect.y0, heading.front().rect.y0)
        << "the lines below the heading, not the head above it";
}

// TeX breaks an item into lines when the next \item comes, and tags its line boxes, the glue that ends it
// and the first word of each of its lines but the first with the next \item's line. The second item's last
// line holds only "measure.".
TEST(SyncTex, ForwardSearchFromAnItemLeavesOutTheItemBeforeIt) {
    const test::TemporaryFolder folder;
    const SyncTex data = compiled(folder, R"(\documentclass{article}
\begin{document}
\begin{itemize}
\item First item.
\item Second item with more words that run on for a while, so that it wraps onto a second line of the page, and then on to a third line as well for good measure.
\item Third item.
\end{itemize}
\end{document}
)");

    const auto tops = [&](std::uint32_t line) { return tops_of(data.forward(folder / "main.tex", line)); };
    const std::vector<float> first = tops(4), second = tops(5), third = tops(6);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    EXPECT_GT(std::ranges::min(second), std::ranges::max(first) + 5) << "the second item, not the first";
    EXPECT_GT(std::ranges::min(third), std::ranges::max(second) + 5)
        << "the third item, not the second's lines";
    EXPECT_LT(std::ranges::max(third) - std::ranges::min(third), 5) << "the third item's one line alone";
    EXPECT_FALSE(tops(7).empty()) << "the list's end still finds the last item";
}

// A page whose text block holds a paragraph of lines 2 to 4, ended by the \item of line 5: its last line is
// tagged with line 5, and so are its first word, set again, and the kern and glue that end it. Line 4 holds
// one word, and TeX tags nothing with it.
constexpr std::string_view ended_by_an_item = R"(Input:1:/p/list.tex
{1
[1,7:4736286,46220574:26673152,41484288,0
(1,7:8799518,3000000:22609920,491520,0
)
[1,7:8799518,44254494:22609920,36044800,0
(1,5:8799518,11873337:22609920,491520,163840
x1,5:8799518,11873337
g1,2:10947643,11873337
x1,3:13559988,11873337
k1,5:31409438,11873337:17121271
g1,5:31409438,11873337
)
(1,6:8799518,13052985:22609920,447828,127431
h1,5:8799518,13052985:983040,0,0
x1,5:10729190,13052985
g1,5:10947643,13052985
)
]
]
}1
)";

TEST(SyncTex, ForwardSearchFromALineThatSetNothingKeepsTheParagraphThatHoldsIt) {
    const SyncTex data = SyncTex::parse(ended_by_an_item);
    const auto tops = [&](std::uint32_t line) { return rounded(tops_of(data.forward("/p/list.tex", line))); };
    EXPECT_THAT(tops(4), testing::ElementsAre(173, 192))
        << "the paragraph's last line, where its word stands";
    EXPECT_THAT(tops(5), testing::ElementsAre(192)) << "the item alone";
}

TEST(SyncTex, InverseSearchBesideALineFindsThatLineNotTheBlockAroundIt) {
    const auto data = SyncTex::parse(paper);
    struct Case {
        float x, y;
        std::uint32_t line;
    } cases[] = {
        {190, 196, 12},  // On "See Equation 1.", line 12; its box is tagged with the end of the paragraph.
        {190, 190, 12},  // Just above its capitals, in the gap between two lines.
        {190, 201, 12},  // Just below its baseline and depth.
        {100, 196, 12},  // In the left margin.
        {290, 178, 10},  // Beside the equation.
    };
    for (const auto& [x, y, line] : cases)
        EXPECT_EQ(data.inverse({0, x, y}), (SourceLine{"/p/main.tex", line})) << x << ", " << y;
}

// As pdflatex writes it for "Quorbin writes this line." after a heading, on line 4, and for a paragraph of
// lines 6 to 8 whose second line is "third one.", and a last line "Last words" of line 10 that "end.\par" on
// line 11 ends: the first word of each line is tagged with the paragraph's end, as its box is.
constexpr std::string_view first_words = R"(Input:1:/p/main.tex
{1
[1,12:8799518,44254494:22609920,36044800,0
(1,5:8799518,10300473:22609920,455111,127431
x1,5:11167923,10300473
g1,4:11386376,10300473
x1,4:13103057,10300473
g1,4:13321510,10300473
x1,4:15800960,10300473
k1,5:31409438,10300473:15608478
g1,5:31409438,10300473
)
(1,9:8799518,11873337:22609920,455111,127431
x1,9:10221289,11873337
g1,8:10439742,11873337
x1,8:11604829,11873337
k1,9:31409438,11873337:19804609
g1,9:31409438,11873337
)
(1,11:8799518,13052985:22609920,455111,127431
x1,11:10729190,13052985
g1,10:10947643,13052985
x1,10:13559988,13052985
g1,11:13778441,13052985
x1,11:15000000,13052985
k1,11:31409438,13052985:16409438
g1,11:31409438,13052985
)
]
}1
)";

TEST(SyncTex, InverseSearchGivesTheLineOfTheWordClickedAndNotTheEndOfItsParagraph) {
    const auto data = SyncTex::parse(first_words);
    struct Case {
        float x, y;
        std::uint32_t line;
    } cases[] = {
        {150, 153, 4},   // On "Quorbin", the first word after the heading.
        {171, 148, 4},   // At its end, a little above the line.
        {230, 153, 4},   // On "line.".
        {140, 178, 8},   // On "third", which begins the paragraph's second line.
        {170, 178, 8},   // On "one.".
        {140, 196, 10},  // On "Last".
        {225, 196, 11},  // On "end.", which is of the line that ends the paragraph.
    };
    for (const auto& [x, y, line] : cases)
        EXPECT_EQ(data.inverse({0, x, y}), (SourceLine{"/p/main.tex", line})) << x << ", " << y;
}

TEST(SyncTex, MissingAndDamagedFilesAreErrors) {
    const test::TemporaryFolder folder;
    EXPECT_TRUE(test::error_of(SyncTex::load(folder / "none")).starts_with("opening "));
    EXPECT_TRUE(test::error_of(SyncTex::load(folder.write("cut", gzip::compress(recorded).substr(0, 40))))
                    .starts_with("reading "));
}

// A small file that unpacks to far more than TeX's records ever pack to would fill the memory.
TEST(SyncTex, AFileThatUnpacksToManyTimesItsSizeIsRefused) {
    const test::TemporaryFolder folder;
    std::string text(recorded);
    while (text.size() <= SyncTex::min_unpacked_limit)
        text += "h1,8:19734528,13156352:657818,657818,0\n";
    const auto packed = gzip::compress(text);
    ASSERT_GT(text.size(), packed.size() * SyncTex::max_packing);
    EXPECT_THAT(test::error_of(SyncTex::load(folder.write("bomb.synctex.gz", packed))),
                testing::HasSubstr("holds more than"));
}

}  // namespace
}  // namespace quorbin::pdf
