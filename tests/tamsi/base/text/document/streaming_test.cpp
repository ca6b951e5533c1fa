/*
 * Checks what happens when a document grows or changes: parsing it again from the previous result,
 * fading in the new words, and carrying positions from one version to the next. Streaming must end
 * in the same blocks as a single parse of the whole text, while unchanged blocks are shared.
 * Leaves are named by the source offset of their block, followed by a cell number in a table,
 * which is why the expected keys are offsets.
 */
#include "outline.h"
#include "tamsi/base/text/markdown/import.h"
#include "tamsi/base/text/view/leaf_remap.h"
#include "tamsi/base/text/view/parse_request.h"
#include "tamsi/base/text/view/stream_fade.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::tamsi::base::text {
namespace {

using namespace std::chrono_literals;

// Passes the whole new text along with the old document, from which unchanged blocks can be taken
// over.
ParsedDocument appended(const ParsedDocument& document, std::string_view more) {
    return *parse_content({.text = std::string(document.source).append(more), .previous = document});
}

TEST(Streaming, PiecesEndInTheSameDocumentAsOneParse) {
    const auto pieces = split(
        "a,b c,\n,\n,\n\n,\n\n,  ,    ,#,# ,1,. ,- ,> ,```,$$,---,=,|,a|b\n-|-,*,[r],[r]: u,[^f],[^f]: ,"
        "<div align=right>,</div>,<!--,-->",
        ',');
    std::mt19937 random(2);
    for (int round = 0; round < 600; ++round) {
        auto streamed = markdown::parse("");
        for (int i = 0; i < 20; ++i) {
            // The result of one step is the start of the next, so a block wrongly kept shows up in
            // later rounds too. The comparison is made after each piece, as a half-written
            // construct must also match.
            streamed = appended(streamed, pieces[random() % pieces.size()]);
            const auto whole = markdown::parse(streamed.source);
            ASSERT_TRUE(
                std::ranges::equal(streamed.blocks, whole.blocks, [](auto& a, auto& b) { return *a == *b; }))
                << streamed.source << "\nstreamed: " << document_outline(streamed)
                << "\nwhole: " << document_outline(whole);
        }
    }
}

TEST(Streaming, OnlyTheLastBlockIsParsedAgainAndEqualBlocksAreShared) {
    const auto plain = markdown::parse("a\n\nb\n\nc");
    // The last block, c, starts at byte 6, and parsing resumes there.
    EXPECT_EQ(markdown::reparse_start(plain, {}), 6U);
    const auto noted = markdown::parse("a\n\nb[^f]");
    const auto defined = appended(noted, "\n\n[^f]: c");
    // Compares the block handles, not their content. The late definition turns "[^f]" into a
    // reference, so the second block must be made anew although its own source is the same.
    EXPECT_EQ(defined.blocks[0], noted.blocks[0]);
    EXPECT_NE(defined.blocks[1], noted.blocks[1]);
}

TEST(StreamFade, WordsStartOneAfterAnother) {
    const auto fades_after = [](std::string_view more, Duration elapsed) {
        StreamFadeTracker tracker;
        tracker.set_motion({280ms, 10ms});
        const auto before = markdown::parse("done\n\nx");
        tracker.record(before, appended(before, more), Instant());
        auto frame = tracker.frame(Instant() + elapsed);
        EXPECT_FALSE(frame.contains({0}));
        return frame[{6}];
    };
    // Words start 10 ms apart and fade for 280 ms: after 20 ms the first is 20 ms in, the second
    // 10, and the third just starts at 1. The paragraph "x" begins at byte 6, hence the key.
    const auto three = fades_after(" one two three", 20ms);
    ASSERT_EQ(three.size(), 3U);
    EXPECT_EQ(three[0].range, (Range{1, 6}));
    EXPECT_FLOAT_EQ(three[0].value, 1 - 20.0F / 280);
    EXPECT_FLOAT_EQ(three[1].value, 1 - 10.0F / 280);
    EXPECT_FLOAT_EQ(three[2].value, 1);
    EXPECT_EQ(fades_after("中文ab", 0ms).size(), 3U);
    // At 10 ms apart the last of 60 words would start at 590 ms, yet the fade is over at 560,
    // twice the duration: the starts are squeezed together for long additions.
    EXPECT_EQ(fades_after(repeat(" w", 60), 559ms).size(), 1U);
    EXPECT_TRUE(fades_after(repeat(" w", 60), 560ms).empty());
}

TEST(RenderedIndex, LeadsFromSourceToLeaves) {
    const std::string source = "# é\n\na**b**![i](u)c\n\nx|y\n-|-\n\n![only](u)";
    const RenderedIndex index(markdown::parse(source));
    EXPECT_EQ(index.text(), "é\nabc\nx y\n\n");
    const auto range = index.range_for_source({source.find('b'), source.find('y') + 1});
    ASSERT_EQ(range, (Range{4, 10}));
    const size_t table = source.find('x');
    // The image parts "b" from "c", so one paragraph gives two ranges. The space between the cells
    // belongs to no leaf and gives none.
    EXPECT_EQ(
        index.resolve(*range),
        (std::vector<LeafRange>{{{6}, {1, 2}}, {{6}, {2, 3}}, {{table, 1}, {0, 1}}, {{table, 2}, {0, 1}}}));
    // Offset 1 lies inside the two bytes of é.
    EXPECT_EQ(index.resolve({1, 2}), std::nullopt);
    EXPECT_EQ(index.reveal_target(Range::at(2)), RevealTarget(LeafPosition{{0}, 0}));
    // The last block holds an image and no text, so it is named by its index, 3.
    EXPECT_EQ(index.reveal_target(Range::at(12)), RevealTarget(size_t{3}));
}

TEST(LeafRemap, KeepsWhatLiesInUnchangedText) {
    const auto remapped = [](const char* before, const char* after, LeafRange range) {
        return LeafRemap(markdown::parse(before), markdown::parse(after)).map(range);
    };
    // What comes before the change is kept: of "bcd" there remains "b", although "d" is in both. A
    // range in a replaced block, or in a table with a changed cell, is lost.
    EXPECT_EQ(remapped("abcd", "abXd", {{0}, {1, 4}}), (LeafRange{{0}, {1, 2}}));
    EXPECT_EQ(remapped("a\n\nb", "aXY\n\nb", {{3}, {0, 1}}), (LeafRange{{5}, {0, 1}}));
    EXPECT_EQ(remapped("a\n\nb\n\nc", "a\n\nX\n\nc", {{3}, {0, 1}}), std::nullopt);
    EXPECT_EQ(remapped("a|b\n-|-\nc|d", "a|b\n-|-\nc|X", {{0, 3}, {0, 1}}), std::nullopt);
    const auto document = markdown::parse("a\n\nb");
    EXPECT_EQ(LeafRemap(document, appended(document, "c")).map({{0}, {0, 1}}), (LeafRange{{0}, {0, 1}}));
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
