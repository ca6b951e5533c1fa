#include "latex/projection/text.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::latex::projection {
namespace {

// Long chains of replacements, near one another and far apart, kept apart or made in place, against a plain
// string told the same: after each, every read of a range gives the string's bytes, wherever the range lies.
TEST(Text, ReadsAsAPlainStringThroughChainsOfReplacements) {
    std::mt19937 random(20261231);
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    std::string expected;
    for (int n = 0; n < 4000; ++n)
        expected += static_cast<char>('a' + n % 26);
    Text text;
    text.replace(0, 0, expected, false);
    std::size_t place = expected.size() / 2;
    for (int step = 0; step < 3000; ++step) {
        // Mostly near the last one, as keys are; now and then anywhere, or a long piece that cannot be kept.
        const std::size_t start =
            random() % 5 == 0 ? below(expected.size())
                              : std::min(expected.size(), std::max<std::size_t>(place, 20) - 20 + below(40));
        const std::size_t end = std::min(expected.size(), start + (random() % 3 == 0 ? below(30) : 0));
        const char letter = static_cast<char>('A' + step % 26);
        std::string with(random() % 50 == 0 ? 70'000 : below(12), letter);
        expected.replace(start, end - start, with);
        text.replace(start, end, with, random() % 4 != 0);
        place = start + with.size();

        ASSERT_EQ(text.size(), expected.size()) << "step " << step;
        for (int read = 0; read < 8; ++read) {
            const std::size_t from = below(expected.size());
            const std::size_t to = std::min(expected.size(), from + below(200));
            // Read before `view`, which puts the run in place when the range lies across its edge.
            const Excerpt excerpt = text.excerpt(from, to);
            ASSERT_EQ(excerpt.text(), expected.substr(from, to - from)) << "step " << step;
            ASSERT_EQ(excerpt.base(), from);
            std::string appended = "<";
            text.append_to(appended, from, to);
            ASSERT_EQ(appended, "<" + expected.substr(from, to - from)) << "step " << step;
            ASSERT_EQ(text.count(letter, from, to),
                      static_cast<std::size_t>(
                          std::count(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                     expected.begin() + static_cast<std::ptrdiff_t>(to), letter)))
                << "step " << step;
            ASSERT_EQ(text.view(from, to), expected.substr(from, to - from)) << "step " << step;
        }
        if (step % 97 == 0)
            ASSERT_EQ(text.whole(), expected) << "step " << step;
    }
    ASSERT_EQ(text.whole(), expected);
}

// What a key copies: the chunks kept apart, not the bytes after them, until the whole text is read.
TEST(Text, AKeyCopiesItsChunksAndTheWholeTextMovesTheRestOnce) {
    Text text;
    const std::string chunk(100, 'x');
    std::string whole;
    for (int n = 0; n < 10'000; ++n)
        whole += chunk;
    text.replace(0, 0, whole, false);
    const std::size_t before = text.moved();
    // Two keys in the chunk at 500,000, each told as its chunk's new text.
    text.replace(500'000, 500'100, chunk + "y", true);
    text.replace(500'000, 500'101, "z" + chunk + "y", true);
    EXPECT_LE(text.moved() - before, 300u);
    EXPECT_EQ(text.view(500'000, 500'102), "z" + chunk + "y");
    EXPECT_EQ(text.view(999'000, 999'100), chunk);
    // The chunks around them, read across the run's edges, are copied and leave the run where it is; read
    // from the run or beside it, nothing is copied.
    const std::size_t read = text.moved();
    const Excerpt around = text.excerpt(499'900, 500'202);
    EXPECT_EQ(around.text(), chunk + "z" + chunk + "y" + chunk);
    EXPECT_EQ(text.moved() - read, 302u);
    EXPECT_EQ(text.excerpt(500'000, 500'102).text(), "z" + chunk + "y");
    EXPECT_EQ(text.excerpt(600'000, 600'100).text(), chunk);
    EXPECT_EQ(text.moved() - read, 302u);
    EXPECT_EQ(around.text(), chunk + "z" + chunk + "y" + chunk);
    // A key far from them puts them in place first.
    text.replace(100, 200, chunk + "w", true);
    EXPECT_GE(text.moved() - before, 500'000u);
    whole.replace(500'000, 100, "z" + chunk + "y");
    whole.replace(100, 100, chunk + "w");
    EXPECT_EQ(text.whole(), whole);
}

}  // namespace
}  // namespace quorbin::latex::projection
