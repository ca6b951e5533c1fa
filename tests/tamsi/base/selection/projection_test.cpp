/*
 * Checks how points map to byte ranges of laid-out text, how ranges map back to boxes, and where
 * words end. The projection tests share a helper that shapes text on a fixed grid and wraps it at
 * 100 pixels, so positions can be worked out by hand. The word tests need no layout.
 */
#include "selectable_test.h"
#include "tamsi/base/text_boundary.h"

namespace quorbin::tamsi::base::text {
namespace {

LaidOutText laid_out(std::string text, TextAlign align = TextAlign::Left) {
    TextStyle style;
    style.refine(grid_text());
    auto lines =
        text_system().shape_text(text, style.font_size.value, std::array{style.to_run(text.size())}, {100});
    // Ten glyphs fit on a row, and rows start at multiples of 20.
    return {text, std::make_shared<std::vector<WrappedLine>>(lines), {{}, {100, 200}}, 20, align};
}

TEST(Projection, SelectsTheCharactersWhoseCentresLieBetweenThePoints) {
    const struct {
        const char* text;
        Point from, to;
        std::optional<Range> selected;
        TextAlign align = TextAlign::Left;
    } cases[] = {
        {"ab\ncd", {4.9F, 5}, {100, 25}, Range{0, 5}},
        {"ab\ncd", {16, 5}, {100, 25}, Range{2, 5}},
        {"ab\ncd", {26, 5}, {100, 25}, Range{3, 5}},
        {"ab\ncd", {0, -9}, {100, -1}, std::nullopt},
        {"ab\ncd", {0, 40}, {100, 90}, std::nullopt},
        {"ab\n\ncd\n", {50, -1}, {0, 99}, Range{0, 7}},
        {"aaaa bbbb cccc dddd eeee", {51, 5}, {21, 45}, Range{5, 22}},
        {"abcd", {71, 5}, {89, 5}, Range{1, 3}, TextAlign::Right},
        {"abcd", {31, 5}, {49, 5}, Range{0, 2}, TextAlign::Center},
        {"e\u0301x", {0, 5}, {9, 5}, Range{0, 3}},
    };
    // A glyph counts once the point passes its centre: in "abcd" aligned right, glyphs start at
    // 60, so 71 to 89 covers the centres 75 and 85 and gives bytes 1 to 3. Both drag directions
    // must agree.
    for (const auto& each : cases) {
        const LaidOutText text = laid_out(each.text, each.align);
        EXPECT_EQ(project_selection_lines(text, {each.from, each.to}), each.selected) << each.text;
        EXPECT_EQ(project_selection_lines(text, {each.to, each.from}), each.selected) << each.text;
    }
}

TEST(Projection, ReadsRightToLeftTextFromItsRightEnd) {
    const LaidOutText text = laid_out("ab אבג");
    // Each Hebrew letter takes two bytes, so 3 to 5 is the first one, drawn furthest right. That
    // is why a range from "b" through it needs two boxes.
    const Bounds first_letter = text.range_boxes({3, 5}).at(0);
    EXPECT_NEAR(first_letter.right(), text.row_at(0).bounds.right(), 0.01);
    EXPECT_EQ(project_selection_lines(text, {first_letter.origin, first_letter.top_right()}), (Range{3, 5}));
    EXPECT_EQ(text.range_boxes({1, 5}).size(), 2);
}

TEST(Projection, GivesBoxesForTheVisibleRowsOnly) {
    // Of the rows at 0, 20, 40, 60 and 80, only those at 20 and 40 meet the span from 25 to 55.
    const auto boxes = laid_out("a\nb\nc\nd\ne", TextAlign::Right).range_boxes({0, 9}, 25, 55);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_NEAR(boxes[0].left(), 90, 0.01);
    EXPECT_EQ(boxes[1].top(), 40);
}

TEST(Words, EndAtOtherClassesOfCharacterAndAtTheReach) {
    const std::string long_word(300, 'a');
    const struct {
        std::string_view text;
        size_t offset;
        std::optional<Range> word;
    } cases[] = {
        {"hello world", 2, Range{0, 5}}, {"hello world", 11, Range{6, 11}},
        {"a  \tb", 2, Range{1, 4}},      {"a,,b", 1, Range{1, 2}},
        {"a\r\n", 1, Range{1, 2}},       {"a\n", 2, std::nullopt},
        {"", 0, std::nullopt},           {"漢字", 4, Range{3, 6}},
        {"काम", 4, Range{0, 9}},         {long_word, 150, Range{22, 279}},
    };
    // An offset inside a character counts as that character, and one at the end of the text looks
    // back, though not over a newline. The reach is 128 bytes each way: 150 - 128 = 22 and 151 +
    // 128 = 279.
    for (const auto& each : cases)
        EXPECT_EQ(word_range_at(each.text, each.offset), each.word) << each.text;
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
