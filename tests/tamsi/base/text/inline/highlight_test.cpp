/*
 * Checks how highlight runs are merged, clipped, faded and turned into text runs and size ranges,
 * and how an image's size is worked out. Ranges are half-open byte offsets, so a two-byte letter
 * such as "é" takes up two places. The cases call free functions on literal values and share just
 * the bold constant and the colour helper.
 */
#include "platform/layout/style.h"
#include "tamsi/base/text/inline/highlight.h"
#include "tamsi/base/text/inline/inline_image.h"

#include <gtest/gtest.h>

namespace quorbin::tamsi::base::text {
namespace {

const InlineHighlight bold{.style = {.font_weight = FontWeight::Bold}};

InlineHighlight in(Hsla color) {
    return {.style = {.color = color}};
}

TEST(Highlights, TheOneThatStartsLaterLiesOnTop) {
    InlineHighlight both = bold;
    both.style.color = colors::red;
    // The empty range at 3 leaves no run and does not split the bold one.
    EXPECT_EQ(combine_highlights(HighlightRuns{{{0, 10}, bold}, {{3, 3}, bold}},
                                 HighlightRuns{{{5, 15}, in(colors::red)}}),
              (HighlightRuns{{{0, 5}, bold}, {{5, 10}, both}, {{10, 15}, in(colors::red)}}));
    // With the arguments swapped, red still wins over 5 to 10: the later start decides, not the
    // argument order.
    EXPECT_EQ(combine_highlights(HighlightRuns{{{5, 15}, in(colors::red)}},
                                 HighlightRuns{{{0, 10}, in(colors::blue)}})[1]
                  .value,
              in(colors::red));
}

TEST(Highlights, RangesOfTheLeafAreMovedIntoTheTextUnlessTheyCutACharacter) {
    // The text starts at 10 in the leaf, so 12 to 14 becomes 2 to 4, which begins inside "é" (1 to
    // 3) and is dropped whole.
    EXPECT_EQ(
        foreground_highlights({}, "aéb", 10, ColorRanges{{{0, 11}, colors::red}, {{12, 14}, colors::blue}}),
        (HighlightRuns{{{0, 1}, in(colors::red)}}));
    // The end, 89 once moved, is cut to the text's 4 bytes.
    EXPECT_EQ(marked_highlights({}, "aéb", 10, Range{11, 99}),
              (HighlightRuns{{{1, 4}, {.style = {.underline = UnderlineStyle()}}}}));
}

TEST(Highlights, AFullFadeHidesTheTextAndItsBox) {
    const InlineHighlight code{.code_box = std::make_shared<Style>(Style().bg(colors::red))};
    const HighlightRuns faded = fade_highlights({{{2, 5}, code}}, RangedList<float>{{{2, 5}, 1}});
    EXPECT_TRUE(faded[0].value.code_box->box.background->is_transparent());
    // The box is shared by pointer, so fading must change a copy.
    EXPECT_FALSE(code.code_box->box.background->is_transparent());
    const auto runs = text_runs(8, {}, faded);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(std::tuple(runs[0].len, runs[1].len, runs[2].len), std::tuple(2, 3, 3));
    EXPECT_TRUE(runs[1].color.is_transparent());
}

TEST(Highlights, SizesSplitOnlyWhereTheSettingChanges) {
    const InlineHighlight small{.size_factor = 0.5F};
    const InlineHighlight raised{.size_factor = 0.5F, .baseline_shift = 0.5F};
    // Added after another item's, whose last range is never joined to this one's first.
    RangedList<float> sizes{{{0, 5}, 1}};
    add_text_size_ranges(
        sizes, 10, HighlightRuns{{{1, 2}, bold}, {{3, 4}, small}, {{4, 6}, small}, {{6, 7}, raised}}, 16, 16);
    // Bold sets no size and stays within 0 to 3; the two small runs join, while the raised one
    // stays apart because its shift differs.
    EXPECT_EQ(sizes,
              (RangedList<float>{{{0, 5}, 1}, {{0, 3}, 1}, {{3, 6}, 0.5F}, {{6, 7}, 0.5F}, {{7, 10}, 1}}));
    const InlineHighlight code{.code_box =
                                   std::make_shared<Style>(Style().pt(-3_px).pl(relative(0.5)).border_l())};
    // The negative top padding counts as 0, and the left is 0.5 * 12 plus a border of 1.
    EXPECT_EQ(code.code_insets(12, 16), (Edges{0, 4, 0, 7}));
}

TEST(ImageSize, FollowsTheShapeOfTheFileOnceThatIsKnown) {
    const Size file{400, 100};
    EXPECT_EQ(image_size(200_px, {}, file, 20, 16), (Size{200, 50}));
    EXPECT_EQ(image_size(200_px, {}, {}, 20, 16), (Size{200, 20}));
    // The height is half of 20, and the width follows from the file's 4 to 1 shape.
    EXPECT_EQ(image_size({}, relative(0.5), file, 20, 16), (Size{40, 10}));
    // A width of zero gives no usable shape.
    EXPECT_EQ(image_size({}, {}, Size{0, 9}, 20, 16), (Size{15, 15}));
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
