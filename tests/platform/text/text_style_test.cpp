/*
 * Checks how text styles combine, from one highlight laid over another to a whole style rebuilt
 * from its refinement. Highlights are merged first and the result applied to a TextStyle, which
 * turns a fade into alpha. Highlighted ranges become runs, which are then cut to a part of the
 * text. Each test builds its own values, so they share no state and can run in any order.
 */
#include "platform/text/text_style.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(HighlightStyle, ColoursBlendFadesCompoundAndTheRestIsReplaced) {
    const HighlightStyle earlier{.color = colors::black,
                                 .font_weight = FontWeight::Bold,
                                 .font_style = FontStyle::Italic,
                                 .fade_out = 0.5F};
    const HighlightStyle merged = earlier.highlight(
        {.color = colors::white.alpha(0.5), .font_weight = FontWeight::Light, .fade_out = 0.5F});
    EXPECT_EQ(merged.color, hsla(0, 0, 0.5));
    EXPECT_EQ(merged.font_weight, FontWeight::Light);
    EXPECT_EQ(merged.font_style, FontStyle::Italic);
    // Fades multiply what is left visible: 1 - 0.5 * 0.5 = 0.75. The style below therefore keeps
    // an alpha of 0.25.
    EXPECT_EQ(merged.fade_out, 0.75F);
    EXPECT_EQ(HighlightStyle{}.highlight(earlier), earlier);
    EXPECT_EQ(TextStyle{}.highlight(merged).color, hsla(0, 0, 0.5, 0.25));
}

TEST(TextStyle, RunsCoverTheTextOnceWhateverTheHighlights) {
    const HighlightStyle red{.color = colors::red};
    // The first two ranges overlap at byte 4, the third runs past the 10 bytes of text, and the
    // last lies wholly beyond them.
    const Highlight highlights[] = {{{2, 5}, red}, {{4, 6}, red}, {{8, 20}, red}, {{30, 31}, red}};
    const std::vector<TextRun> runs = TextStyle{}.to_runs(10, highlights);
    // One letter a byte, so the checks fix coverage and colour but not where runs are split.
    const auto describe = [](const std::vector<TextRun>& list) {
        std::string letters;
        for (const TextRun& run : list)
            letters.append(run.len, run.color == colors::red ? 'r' : '.');
        return letters;
    };
    EXPECT_EQ(describe(runs), "..rrrr..rr");
    // Bytes 3 to 8 of the text, with both outer red stretches cut.
    EXPECT_EQ(describe(runs_for_range(runs, {3, 9})), "rrr..r");
}

TEST(TextStyle, ItsRefinementMakesAnyStyleIntoIt) {
    // Every property away from its default, so that one the refinement leaves out shows.
    const TextStyle whole{.color = colors::red,
                          .font_family = FontFamily("Serif"),
                          .font_features = FontFeatures{{"smcp", 1}},
                          .font_fallbacks = FontFallbacks({"Sans"}),
                          .font_size = px(31),
                          .line_height = px(40),
                          .font_weight = FontWeight::Bold,
                          .font_style = FontStyle::Italic,
                          .background_color = colors::white,
                          .underline = UnderlineStyle{.thickness = 2, .wavy = true},
                          .strikethrough = StrikethroughStyle{.thickness = 3},
                          .white_space = WhiteSpace::Nowrap,
                          .text_overflow = TextOverflow::Ellipsis,
                          .text_align = TextAlign::Center,
                          .line_clamp = 2};
    TextStyle plain;
    plain.refine(whole.refinement());
    EXPECT_EQ(plain, whole);
    // Starting from values already set shows that the refinement overwrites them, not just fills
    // in defaults.
    TextStyle other{
        .color = colors::black, .font_size = px(9), .text_align = TextAlign::Right, .line_clamp = 7};
    other.refine(whole.refinement());
    EXPECT_EQ(other, whole);
}

}  // namespace
}  // namespace quorbin
