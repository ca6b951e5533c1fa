#include "app/visual/input/spell.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::spell {
namespace {

class Guesser final : public tamsi::base::input::SpellChecker {
public:
    std::vector<Range> misspelled_words(std::string_view) override { return {}; }
    std::vector<SharedString> guesses(std::string_view word) override {
        asked.emplace_back(word);
        return {SharedString("teh guess")};
    }
    void learn(std::string_view) override {}

    std::vector<std::string> asked;
};

TEST(VisualSpelling, OverlappingMarksKeepTheEarlierOne) {
    EXPECT_EQ(without_overlaps({{10, 14}, {0, 4}, {2, 6}, {4, 8}, {10, 12}, {12, 16}}),
              (std::vector<Range>{{0, 4}, {4, 8}, {10, 14}}));
    // With equal starts, the collection's order decides.
    EXPECT_EQ(without_overlaps({{3, 5}, {3, 9}}), (std::vector<Range>{{3, 5}}));
    EXPECT_EQ(without_overlaps({{3, 9}, {3, 5}}), (std::vector<Range>{{3, 9}}));
    // An empty one underlines nothing, and would share its start with the next.
    EXPECT_EQ(without_overlaps({{3, 3}, {3, 5}}), (std::vector<Range>{{3, 5}}));
}

TEST(VisualSpelling, LearningDropsExactlyTheWord) {
    const Rope text("teh Teh teh tehx ünd");
    const std::vector<Range> marks = {{0, 3}, {4, 7}, {8, 11}, {12, 16}, {18, 20}, {40, 43}};
    // Another letter case stays, as do marks that no longer fall on characters of the text.
    EXPECT_EQ(without_word(marks, text, "teh"), (std::vector<Range>{{4, 7}, {12, 16}, {18, 20}, {40, 43}}));
}

TEST(VisualSpelling, TheMenuFindsTheWordAtEitherEdge) {
    const Rope text("a teh b");
    const auto checker = std::make_shared<Guesser>();
    SpellState state;
    state.misspelled = RangeList(std::vector<Range>{{2, 5}});
    // Spelling off: no word, and the checker of no one is asked.
    EXPECT_EQ(misspelling_at(state, text, 3), std::nullopt);

    state.spelling = Spelling{checker, {}};
    for (const std::size_t at : {2u, 3u, 5u}) {
        const auto found = misspelling_at(state, text, at);
        ASSERT_TRUE(found) << at;
        EXPECT_EQ(found->range, (Range{2, 5}));
        EXPECT_EQ(found->word, "teh");
        EXPECT_EQ(found->guesses, std::vector<SharedString>{SharedString("teh guess")});
    }
    EXPECT_EQ(misspelling_at(state, text, 6), std::nullopt);
    EXPECT_EQ(checker->asked, (std::vector<std::string>{"teh", "teh", "teh"}));

    // An edit that shortened the text leaves a mark beyond it: no word.
    state.misspelled = RangeList(std::vector<Range>{{5, 9}});
    EXPECT_EQ(misspelling_at(state, text, 6), std::nullopt);
}

TEST(VisualSpelling, ACorrectionNeedsTheWordStillInPlace) {
    const tamsi::base::input::Misspelling misspelling{{2, 5}, "teh", {}};
    EXPECT_TRUE(still_holds(misspelling, Rope("a teh b")));
    EXPECT_FALSE(still_holds(misspelling, Rope("a tex b")));
    EXPECT_FALSE(still_holds(misspelling, Rope("a te")));
    EXPECT_FALSE(still_holds(misspelling, Rope("aé teh")));
}

}  // namespace
}  // namespace quorbin::application::visual::spell
