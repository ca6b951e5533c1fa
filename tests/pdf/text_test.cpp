/*
 * Checks how a page's glyph boxes turn into carets, highlight rectangles, copied text and search
 * matches. Most pages come from typed, whose fixed grid lets positions be worked out by hand; one
 * goes through extract_text. Carets and ranges count glyphs, so spaces and line breaks take no
 * number.
 */
#include "pdf/find.h"
#include "sample.h"
#include "support/utf8.h"
#include "testing/results.h"

#include <gtest/gtest.h>

namespace quorbin::pdf {
namespace {

/// Glyphs of 5 by 10 on lines 12 apart, drawn last to first. Spaces are only gaps.
PageText typed(std::string_view text) {
    std::vector<GlyphBox> boxes;
    float x = 0;
    float y = 0;
    for (const utf8::Char c : utf8::chars(text)) {
        // Inserting at the front reverses the boxes, so glyph numbers follow the text only if
        // PageText orders them itself.
        if (c.value > ' ')
            boxes.insert(boxes.begin(),
                         {{x, y, x + 5, y + 10}, std::uint32_t(c.offset), std::uint32_t(c.end())});
        x = c.value == '\n' ? 0 : x + 5;
        y += c.value == '\n' ? 12 : 0;
    }
    return {std::string(text), boxes};
}

TEST(PageText, PlacesCaretsAndCoversRanges) {
    const PageText page = typed("ab cd\nef");
    EXPECT_EQ(page.caret_at(-9, -9), 0u);
    // At y 11 both lines are equally near, and the upper one wins; x 18 is past the middle of c at
    // 17.5, so the caret follows c.
    EXPECT_EQ(page.caret_at(18, 11), 3u);
    EXPECT_EQ(page.caret_at(99, 99), 6u);
    EXPECT_EQ(page.rects({1, 5}), (std::vector<Rect>{{5, 0, 25, 10}, {0, 12, 5, 22}}));
    EXPECT_EQ(page.rects({4, 99}).size(), 1u);
    EXPECT_TRUE(page.rects({1, 1}).empty());
    EXPECT_EQ(PageText().caret_at(1, 1), 0u);
}

TEST(PageText, CopiesAcrossPagesInReadingOrder) {
    const std::array pages{typed("ab cd\nef"), typed("g h"), typed("i")};
    // The ends are given in reverse. Stopping before glyph 0 of page 2 still adds the break after
    // page 1.
    EXPECT_EQ((Selection{{2, 0}, {0, 2}}.text(pages)), "cd\nef\ng h\n");
    EXPECT_EQ((Selection{{1, 1}, {9, 0}}.text(pages)), "h\ni");
}

TEST(PageText, GlyphsAreBoxedOnceHoweverTheyArePainted) {
    const auto pages = test::must(extract_text(
        one_page("/MediaBox[0 0 200 100] /Resources<</Font<</F <</Type/Font /Subtype/Type1 /BaseFont/Courier "
                 "/ToUnicode 5 0 R>>>>>>",
                 "BT /F 10 Tf 20 50 Td 2 Tr (aX) Tj 0 Tr 3 Ts (2) Tj 0 Ts 3 Tr 0 -20 Td (scan) Tj ET",
                 {stream("", "begincmap 1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <58> "
                             "<00660069> endbfchar endcmap")})));
    // Code 58 is X, one glyph that stands for two letters. The raised 2 stays on its line, and
    // text in mode 3, which paints nothing, is still read.
    EXPECT_EQ(pages.at(0).text({0, 99}), "afi2\nscan");
    EXPECT_EQ(pages[0].text({1, 2}), "fi");
    const Rect ligature = pages[0].rects({1, 2}).at(0);
    EXPECT_NEAR(ligature.x0, 26, 0.01);
    EXPECT_NEAR(ligature.x1, 32, 0.01);
    EXPECT_NEAR(ligature.y0, 42, 0.01);
    EXPECT_NEAR(ligature.y1, 52, 0.01);
}

TEST(Find, MatchesAsAReaderSees) {
    // Ranges skip gaps, so THÉ in the first case is glyphs 3 to 6. A hyphen at a line's end may
    // match itself, a space or nothing, but between digits it can't be dropped.
    const std::tuple<const char*, const char*, std::vector<Range>> cases[] = {
        {"The THÉ thé", "thÉ", {{3, 6}, {6, 9}}},
        {"\uFB01nd", "find", {{0, 3}}},
        {"find", "\uFB01nd", {{0, 4}}},
        {"a\nb", " a \t b ", {{0, 2}}},
        {"hyphen-\nated", "hyphenated", {{0, 11}}},
        {"hyphen-\nated", "hyphen-ated", {{0, 11}}},
        {"hyphen-\nated", "hyphen ated", {{0, 11}}},
        {"1-\n2", "12", {}},
        {"aaaa", "aa", {{0, 2}, {2, 4}}},
        {"a b", " ", {}},
    };
    for (const auto& [text, query, expected] : cases) {
        std::vector<Range> found;
        for (const Match& match : find_all(std::array{typed(text)}, query))
            found.push_back(match.glyphs);
        EXPECT_EQ(found, expected) << query << " in " << text;
    }
}

TEST(Find, StepsThroughMatchesFromThePageInView) {
    const std::array pages{typed("x x"), typed("y"), typed("y\nx")};
    Matches matches;
    matches.next();
    EXPECT_EQ(matches.counter("x"), "No matches");
    matches.replace(find_all(pages, "x"));
    EXPECT_EQ(matches.on_page(0).size(), 2u);
    // Page 1 has no x, so the selection moves on to the match on page 2, the third.
    matches.select_from(1);
    EXPECT_EQ(matches.counter("x"), "3 of 3");
    EXPECT_EQ(matches.current_place(pages).value().rect.y0, 12);
    matches.next();
    EXPECT_EQ(matches.counter("x"), "1 of 3");
    matches.previous();
    matches.replace(find_all(pages, "y"));
    EXPECT_EQ(matches.counter("y"), "2 of 2");
}

}  // namespace
}  // namespace quorbin::pdf
