/*
 * Checks the offsets at which movement and selection stop in a rope: word ends and starts,
 * grapheme boundaries, identifiers, and the words and lines a click selects. Offsets count UTF-8
 * bytes, so é takes two. The stepping tests run a step function through `stops` until it stands
 * still and compare the whole path.
 */
#include "support/strings.h"
#include "tamsi/base/input/buffer/rope_ext.h"

#include <gtest/gtest.h>

namespace quorbin::tamsi::base::input {
namespace {

using Stops = std::vector<size_t>;

// The walk ends when `step` returns the offset it was given, so `step` must do that at its end of
// the text. The starting offset is not part of the result.
Stops stops(const Rope& text, size_t offset, size_t (*step)(const Rope&, size_t)) {
    Stops found;
    for (size_t next = step(text, offset); next != offset; next = step(text, offset))
        found.push_back(offset = next);
    return found;
}

TEST(RopeExt, StepsOverWords) {
    const Rope text("foo, bar\r\n  don't é ");
    EXPECT_EQ(stops(text, 0, next_word_end), (Stops{3, 4, 8, 17, 20, 21}));
    EXPECT_EQ(stops(text, text.size(), previous_word_start), (Stops{18, 12, 5, 3, 0}));
}

TEST(RopeExt, StepsOverGraphemes) {
    const Rope text("e\u0301\r\n👩‍💻x");
    EXPECT_EQ(stops(text, 0, next_grapheme_boundary), (Stops{3, 5, 16, 17}));
    // The text has 17 bytes; a start of 99 behaves like its end, so 16 comes first.
    EXPECT_EQ(stops(text, 99, previous_grapheme_boundary), (Stops{16, 5, 3, 0}));
    EXPECT_EQ(next_grapheme_boundary(text, 2), 3u);
    EXPECT_EQ(previous_grapheme_boundary(text, 2), 0u);
}

TEST(RopeExt, LooksAsFarAsTheTextDemands) {
    const Rope words("a " + repeat("é", 3000) + repeat(" ", 2000) + "b");
    EXPECT_EQ(stops(words, 0, next_word_end), (Stops{1, 6002, 8003}));
    EXPECT_EQ(stops(words, words.size(), previous_word_start), (Stops{8002, 2, 0}));

    const Rope marks("ab" + repeat("\u0301", 1000) + "c");
    EXPECT_EQ(next_grapheme_boundary(marks, 1), 2002u);
    EXPECT_EQ(previous_grapheme_boundary(marks, 2002), 1u);

    // Which two letters make a flag depends on how many come before them.
    const Rope flags("x" + repeat("🇫🇷", 201) + "🇫");
    EXPECT_EQ(previous_grapheme_boundary(flags, flags.size()), flags.size() - 4);
    EXPECT_EQ(previous_grapheme_boundary(flags, flags.size() - 4), flags.size() - 12);
}

TEST(RopeExt, FindsTheIdentifierAtOrBeforeAnOffset) {
    const Rope text("fo_é , bar");
    // Offset 5 touches the end of the word, 6 does not.
    EXPECT_EQ(word_range(text, 5), (Range{0, 5}));
    EXPECT_EQ(word_range(text, 6), std::nullopt);
    EXPECT_EQ(word_range(text, 8), (Range{8, 11}));
    EXPECT_EQ(word_range(text, 11), std::nullopt);
}

TEST(TextSelector, SelectsWhatAClickHits) {
    const Rope text("foo  a..b\r\nend");
    const std::pair<size_t, Range> cases[] = {{1, {0, 3}},  {4, {3, 5}},   {6, {6, 7}},
                                              {9, {9, 11}}, {10, {9, 11}}, {14, {11, 14}}};
    for (const auto& [offset, range] : cases)
        EXPECT_EQ(TextSelector::word_range(text, offset), range) << offset;
    EXPECT_EQ(TextSelector::word_range(Rope("foo\n"), 4), std::nullopt);
    // The run is followed for 128 letters to either side of the one hit: 150 - 128 = 22 and 151 +
    // 128 = 279.
    EXPECT_EQ(TextSelector::word_range(Rope(repeat("a", 300)), 150), (Range{22, 279}));
    EXPECT_EQ(TextSelector::line_range(text, 10), (Range{0, 9}));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
