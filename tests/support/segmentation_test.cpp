#include "support/bidi.h"
#include "support/segmentation.h"
#include "support/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quorbin {
namespace {

std::string marked(std::string_view text, const std::vector<Range>& segments) {
    return join(segments, "|", [&](Range segment) { return slice(text, segment); });
}

TEST(Segmentation, StepsOverWholeGraphemesFromAnyOffset) {
    for (const std::string_view expected :
         {"", "a|b", "a|\r\n|b|\r", "x|e\u0301|y|z", "🇩🇪|🇫🇷|👩‍🔬|한", "\u06001|2",
          // One character beyond ASCII among ASCII, at the ends and inside, and the few that join it.
          "\u00a0|x|\u00e9|b|\u2013|\u00a0", "a\u0903|b", "q\u200d|r", "\u0301|a", "\u0600a|b",
          "\u0142|\u00f3|w"}) {
        const std::string text = replace_all(expected, "|", "");
        EXPECT_EQ(marked(text, graphemes(text)), expected);
        for (const Range grapheme : graphemes(text)) {
            for (size_t offset = grapheme.start; offset < grapheme.end; ++offset) {
                EXPECT_EQ(next_grapheme_boundary(text, offset), grapheme.end) << text << offset;
                EXPECT_EQ(previous_grapheme_boundary(text, offset + 1), grapheme.start) << text << offset;
            }
        }
        EXPECT_EQ(next_grapheme_boundary(text, 99), text.size());
        EXPECT_EQ(previous_grapheme_boundary(text, 0), 0u);
    }
}

TEST(Segmentation, FindsWords) {
    const std::string_view text = "don't,  \\café 3.14 ";
    EXPECT_EQ(marked(text, word_segments(text)), "don't|,|  |\\|café| |3.14| ");
    for (const auto& [from, to] : {std::pair{0u, 5u}, {5, 6}, {6, 9}, {13, 14}, {19, 20}})
        EXPECT_EQ(next_word_end(text, from), to);
    for (const auto& [from, to] : {std::pair{99u, 15u}, {15, 9}, {8, 5}, {3, 0}, {0, 0}})
        EXPECT_EQ(previous_word_start(text, from), to);
}

TEST(Segmentation, FindsLineBreaks) {
    EXPECT_EQ(line_break_opportunities("a b-c\u00a0d 漢字。"), (std::vector<size_t>{2, 4, 9, 12, 18}));
    EXPECT_TRUE(line_break_opportunities({}).empty());
}

// Every printable ASCII character and some beyond, letters, spaces, dashes, marks, a zero width space,
// Cyrillic, Hebrew, Arabic, Thai, CJK, quotation marks, an emoji and a byte that is no UTF-8, among letters,
// digits and spaces: where the characters about a place tell, they tell what the rules applied to the whole
// text give. Of a LaTeX source's places, nearly all are told.
TEST(Segmentation, TellsLineBreaksByNeighboursAsTheRulesDo) {
    std::vector<std::string> pieces{
        "word",   "a",      " ",      "  ",     "12",     "\\frac", "\u00e9", "\u00df",     "\u0142",
        "\u03bb", "\u1f08", "\u00a0", "\u202f", "\u2013", "\u2014", "\u2010", "\u2009",     "\u00ad",
        "\u0301", "\u05d0", "\u0600", "\u6f22", "\t",     "\x80",   "\u200b", "\u0416",     "\u03c9",
        "\u0e01", "\u2026", "\u00ab", "\u00bb", "\u201c", "\u201d", "\u3002", "\U0001F600", "50%"};
    for (char c = '!'; c <= '~'; ++c)
        pieces.emplace_back(1, c);
    std::mt19937 random(3);
    for (int round = 0; round < 40000; ++round) {
        std::string text;
        for (const size_t length = 4 + random() % 40; text.size() < length;)
            text += pieces[random() % pieces.size()];
        const auto all = line_break_opportunities(text);
        for (size_t offset = 1; offset < text.size(); ++offset) {
            if (const auto breaks = line_break_by_neighbours(text, offset))
                ASSERT_EQ(*breaks, std::ranges::binary_search(all, offset)) << text << " at " << offset;
        }
    }

    const std::string_view line =
        "Since $x_{6}\\in \\qly$ and \\frac{1}{7} < \\abs{\\lambda}, as in \\cite[p.~4]{ref267} (see "
        "Section\u00a0\\ref{sec:3}), the well-known map $f\\circ g$ of the "
        "Fr\u00e9chet\u2013\u0141ojasiewicz "
        "inequality for \u03bb small is \\emph{compact}: \\url{http://a.org/b_c}.";
    size_t told = 0;
    for (size_t offset = 1; offset < line.size(); ++offset)
        told += line_break_by_neighbours(line, offset).has_value();
    EXPECT_GT(told, line.size() * 9 / 10);
}

TEST(Bidi, OrdersRunsFromLeftToRight) {
    using Runs = std::vector<bidi::Run>;
    EXPECT_EQ(bidi::visual_runs("😀a אב 12"), (Runs{{{0, 6}, false}, {{11, 13}, false}, {{6, 11}, true}}));
    EXPECT_EQ(bidi::visual_runs("אב cd"), (Runs{{{5, 7}, false}, {{0, 5}, true}}));
    EXPECT_EQ(bidi::visual_runs("a!", bidi::Direction::RightToLeft), (Runs{{{1, 2}, true}, {{0, 1}, false}}));
    EXPECT_EQ(bidi::first_strong_direction("1 \u2066a\u2069 א b"), bidi::Direction::RightToLeft);
    EXPECT_EQ(bidi::first_strong_direction("12 …"), std::nullopt);
}

// A line is ordered by the levels of its whole paragraph: the "://" of an address wrapped after it lies
// between its letters, where the line read alone would end on those neutrals and give them to the paragraph's
// direction, showing "//:http". Blanks at a line's end still take the paragraph's direction, and a line feed
// still ends a paragraph.
TEST(Bidi, OrdersTheLinesOfAParagraphByTheWholeParagraph) {
    using Runs = std::vector<bidi::Run>;
    const std::string text = "انظر http://example.org/a مرحبا\nثم abc: ";
    const bidi::Paragraphs paragraphs(text, bidi::Direction::RightToLeft);
    const size_t address = text.find("http");
    const size_t wrap = text.find("example");
    EXPECT_EQ(paragraphs.visual_runs({0, wrap}), (Runs{{{address, wrap}, false}, {{0, address}, true}}));
    EXPECT_EQ(bidi::visual_runs(std::string_view(text).substr(0, wrap), bidi::Direction::RightToLeft),
              (Runs{{{wrap - 3, wrap}, true}, {{address, wrap - 3}, false}, {{0, address}, true}}));
    const size_t feed = text.find('\n');
    const size_t greeting = text.find(" مرحبا");
    EXPECT_EQ(paragraphs.visual_runs({wrap, feed + 1}),
              (Runs{{{greeting, feed + 1}, true}, {{wrap, greeting}, false}}));
    const size_t second = text.find("abc");
    EXPECT_EQ(
        paragraphs.visual_runs({feed + 1, text.size()}),
        (Runs{{{second + 3, text.size()}, true}, {{second, second + 3}, false}, {{feed + 1, second}, true}}));
    // Over a line feed, the line reads alone, and a text without letters of the other direction as one run.
    EXPECT_FALSE(paragraphs.visual_runs({wrap, text.size()}).empty());
    EXPECT_EQ(bidi::Paragraphs("plain text").visual_runs({2, 7}), (Runs{{{2, 7}, false}}));
}

}  // namespace
}  // namespace quorbin
