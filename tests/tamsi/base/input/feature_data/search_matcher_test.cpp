#include "support/ascii.h"
#include "support/strings.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/features/search_matcher.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <random>

namespace quorbin::tamsi::base::input {
namespace {

SearchMatcher matcher_of(std::string_view text, std::string_view query, bool case_insensitive = true) {
    SearchMatcher matcher;
    matcher.update_query(query, case_insensitive);
    matcher.update(Rope(text));
    return matcher;
}

TEST(SearchMatcher, FindsLiteralTextWithoutOverlaps) {
    const struct {
        std::string_view text, query;
        bool case_insensitive;
        std::vector<Range> matches;
    } cases[] = {
        {"aaaa", "aa", true, {{0, 2}, {2, 4}}},
        {"aaa", "aa", true, {{0, 2}}},
        {"Ab aB", "AB", true, {{0, 2}, {3, 5}}},
        {"Ab aB", "aB", false, {{3, 5}}},
        {"É é", "é", true, {{3, 5}}},
        {"a.c abc", "a.c", true, {{0, 3}}},
        {"abc", "", true, {}},
    };
    for (const auto& [text, query, case_insensitive, matches] : cases)
        EXPECT_THAT(matcher_of(text, query, case_insensitive).matches().to_vector(),
                    testing::ElementsAreArray(matches))
            << text;

    EXPECT_EQ(matcher_of(repeat("needle ", 5000), "NEEDLE").label(), "1/5000")
        << "also across the rope's chunks";
}

TEST(SearchMatcher, FindsInALongTextWhatAPlainSearchFinds) {
    // Far longer than what is read at once, with matches across every boundary between reads.
    std::mt19937 random(5);
    std::string text;
    while (text.size() < 300'000)
        text += std::array{"a", "A", "b", "é"}[random() % 4];
    for (const std::string_view query : {"a", "ab", "aAa", "bé", "aaaaaa"}) {
        for (const bool case_insensitive : {true, false}) {
            const std::string folded = case_insensitive ? ascii::to_lower(text) : text;
            const std::string needle = case_insensitive ? ascii::to_lower(query) : std::string(query);
            std::vector<Range> expected;
            for (size_t at = folded.find(needle); at != std::string::npos;
                 at = folded.find(needle, at + needle.size()))
                expected.push_back(Range::sized(at, needle.size()));
            ASSERT_EQ(matcher_of(text, query, case_insensitive).matches().to_vector(), expected)
                << query << (case_insensitive ? " in any case" : "");
        }
    }
}

TEST(SearchMatcher, StepsRoundTheEnds) {
    auto matcher = matcher_of("ab ab ab", "ab");
    EXPECT_EQ(matcher.next_back(), (Range{6, 8}));
    EXPECT_EQ(matcher.peek(), (Range{0, 2}));
    EXPECT_EQ(matcher.label(), "3/3");
    EXPECT_EQ(matcher.next(), (Range{0, 2}));
    for (const auto [offset, current] : {std::pair{2u, 0u}, {3, 1}, {99, 2}}) {
        matcher.update_cursor_by_offset(offset);
        EXPECT_EQ(matcher.current(), current) << offset;
    }

    const auto copy = matcher;
    EXPECT_TRUE(copy.matches().is_same(matcher.matches()));
    matcher.update(Rope("ab ab ab"));
    EXPECT_EQ(matcher.label(), "3/3");
    matcher.update(Rope("none"));
    EXPECT_EQ(matcher.label(), "0/0");
    EXPECT_FALSE(matcher.next() || matcher.next_back() || matcher.peek());
    EXPECT_EQ(copy.current_match(), (Range{6, 8}));
}

TEST(SearchMatcher, AnEditMakesTheMatchWhereItIsTheCurrentOne) {
    // Of "ab ab ab ab", with the last match current: the edit, and the match that is current after it.
    const struct {
        Range replaced;
        std::string_view text;
        Range current;
    } cases[] = {
        {Range::at(4), "x", {7, 9}},   // within the second match, which it breaks: the third, moved
        {Range::at(3), "x", {4, 6}},   // just before the second, which moves
        {Range::at(0), "ab", {0, 2}},  // a new first match
        {Range::at(11), "c", {0, 2}},  // after the last: round to the first
        {{6, 8}, "", {7, 9}},          // the third gone: the fourth, moved
    };
    for (const auto& [replaced, inserted, current] : cases) {
        Rope text("ab ab ab ab");
        auto matcher = matcher_of(text.to_string(), "ab");
        matcher.set_current(3);
        TextChangeBuilder builder(text);
        builder.replace(replaced, inserted);
        for (const auto& batch : std::move(builder).finish().batches)
            matcher.follow_edits(batch);
        EXPECT_EQ(matcher.current_match(), current) << "'" << inserted << "' at " << replaced;
    }
}

TEST(SearchMatcher, FollowsEditsAsIfItSearchedAgain) {
    std::mt19937 random(3);
    const auto letters = [&](size_t count) {
        std::string text;
        while (count-- > 0)
            text += std::array{"a", "a", "A", "é"}[random() % 4];
        return text;
    };
    const std::pair<const char*, bool> queries[] = {{"a", true},  {"aa", true},  {"aaa", true}, {"aéa", true},
                                                    {"éé", true}, {"aA", false}, {"éa", false}};
    for (const auto& [query, case_insensitive] : queries) {
        // Long enough for the matches to take several chunks.
        Rope text(letters(300));
        SearchMatcher followed;
        followed.update(text);
        followed.update_query(query, case_insensitive);
        for (int step = 0; step < 500; ++step) {
            TextChangeBuilder builder(text);
            if (step % 3 == 0) {
                // Many edits from the last to the first, as a Replace All makes them: one batch, whose
                // stretches meet, overlap old matches or lie apart.
                for (size_t end = text.size(); end > 0;) {
                    const size_t start = text.clip_offset(saturating_sub(end, random() % 3), Bias::Left);
                    builder.replace({start, end}, letters(random() % 3));
                    end = text.clip_offset(saturating_sub(start, random() % 40), Bias::Left);
                }
            }
            for (size_t edits = 1 + random() % 2; edits-- > 0;) {
                const Rope& now = builder.text();
                const size_t start = now.clip_offset(random() % (now.size() + 1), Bias::Left);
                builder.replace({start, now.clip_offset(start + random() % 3, Bias::Right)},
                                letters(random() % 3));
            }
            for (const auto& batch : std::move(builder).finish().batches)
                followed.follow_edits(batch);

            SearchMatcher fresh;
            fresh.update(text);
            fresh.update_query(query, case_insensitive);
            ASSERT_EQ(followed.matches().to_vector(), fresh.matches().to_vector())
                << query << " in " << text.to_string();
        }
    }
}

TEST(SearchMatcher, SearchesALongTextAroundTheCaretFirstAndThenWhole) {
    // A megabyte of lines, with "needle" in a few of them, far from each other.
    std::string text;
    for (int line = 0; text.size() < 1'000'000; ++line)
        text += line == 10 || line == 20'000 || line == 40'000 ? "a needle here\n"
                                                               : fmt::format("line {}\n", line);
    const size_t first = text.find("needle"), second = text.find("needle", first + 1),
                 third = text.rfind("needle");
    const struct {
        size_t caret;
        Range current;
    } cases[] = {
        {second - 10,
         Range::sized(second, 6)},  // a match just after the caret, within the part searched first
        {second + 10, Range::sized(third, 6)},  // the next one beyond that part
        {text.size(),
         Range::sized(third, 6)},  // none after the caret, nor in the part searched first: the last
    };
    for (const auto& [caret, current] : cases) {
        SearchMatcher matcher;
        ASSERT_TRUE(matcher.update_near(Rope(text), "NEEDLE", true, caret));
        ASSERT_TRUE(matcher.is_partial());
        EXPECT_EQ(matcher.label(), "…");
        const auto whole = matcher.whole_search();
        EXPECT_TRUE(matcher.finish(whole, whole.run()));
        EXPECT_FALSE(matcher.is_partial());
        EXPECT_EQ(matcher.matches().to_vector(), matcher_of(text, "needle").matches().to_vector()) << caret;
        EXPECT_EQ(matcher.current_match(), current) << caret;
        EXPECT_FALSE(matcher.update_near(Rope(text), "NEEDLE", true, 0)) << "nothing changed";
    }

    // What a search found of a text or a query that has changed since is not taken.
    SearchMatcher matcher;
    Rope before(text);
    matcher.update_near(before, "needle", true, second);
    const auto outdated = matcher.whole_search();
    TextChangeBuilder builder(before);
    builder.replace(Range::at(second + 100), "needle");
    for (const auto& batch : std::move(builder).finish().batches)
        matcher.follow_edits(batch);
    EXPECT_FALSE(matcher.finish(outdated, outdated.run()));
    EXPECT_EQ(matcher.current_match(), Range::sized(second + 100, 6)) << "the match typed";
    matcher.complete();
    EXPECT_EQ(matcher.label(), "3/4");

    // A short text is searched whole at once.
    EXPECT_TRUE(matcher.update_near(Rope("needle needle"), "needle", true, 7));
    EXPECT_FALSE(matcher.is_partial());
    EXPECT_EQ(matcher.label(), "2/2");
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
