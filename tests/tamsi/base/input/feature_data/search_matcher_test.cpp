#include "support/strings.h"
#include "tamsi/base/input/features/search_matcher.h"

#include <gmock/gmock.h>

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
        EXPECT_THAT(matcher_of(text, query, case_insensitive).matches(), testing::ElementsAreArray(matches))
            << text;

    EXPECT_EQ(matcher_of(repeat("needle ", 5000), "NEEDLE").label(), "1/5000")
        << "also across the rope's chunks";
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
    EXPECT_EQ(copy.matches().data(), matcher.matches().data());
    matcher.update(Rope("ab ab ab"));
    EXPECT_EQ(matcher.label(), "3/3");
    matcher.update(Rope("none"));
    EXPECT_EQ(matcher.label(), "0/0");
    EXPECT_FALSE(matcher.next() || matcher.next_back() || matcher.peek());
    EXPECT_EQ(copy.current_match(), (Range{6, 8}));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
