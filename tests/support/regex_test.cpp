/*
 * Checks what patterns match under each option, how groups are reported and expanded, which errors
 * compiling gives and which patterns count as line-local. Matches are shown by wrapping each in
 * angle brackets, so one string tells every position, empty matches included.
 */
#include "support/regex.h"
#include "testing/results.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(Regex, FindsMatchesUnderEachOption) {
    const struct {
        std::string pattern;
        RegexOptions options;
        std::string_view text;
        std::string_view marked;
    } cases[] = {
        {Regex::escape("a.é\\"), {}, "a.é\\ axé\\", "<a.é\\> axé\\"},
        {"x*", {}, "éxxb", "<>é<xx>b<>"},
        {"x*", {}, {}, "<>"},
        {"^a", {}, "aa", "<a>a"},
        {"résumé", {.ignore_case = true}, "RÉSUMÉ", "<RÉSUMÉ>"},
        {"café", {.whole_word = true}, "cafés écafé café.", "cafés écafé <café>."},
        {"caf", {.whole_word = true}, "café cafe\u0301 caf", "café cafe\u0301 <caf>"},
        {"cat|cats", {.whole_word = true}, "cats cat catsup", "<cats> <cat> catsup"},
        {"a a", {.whole_word = true}, "ba a a", "ba <a a>"},
        {R"(\w+)", {}, "Gödel", "<G>ö<del>"},
        {R"(\w+\s[\d\w]\W)", {.unicode_classes = true}, "Gödel\u00a0é!", "<Gödel\u00a0é!>"},
        {R"([]\w[:digit:]]+\Q\w\E\\w)", {.unicode_classes = true}, R"(]é\w\w)", R"(<]é\w\w>)"},
    };
    // Whole words are judged beyond ASCII even where `\w` is not: `caf` finds nothing in "café",
    // while `\w+` splits "Gödel" at the ö. An empty match right behind another match is not
    // reported, so `x*` marks nothing between "xx" and "b".
    for (const auto& [pattern, options, text, marked] : cases)
        EXPECT_EQ(Regex(pattern, options).replace_all(text, "<$0>"), marked) << pattern;
}

TEST(Regex, ReportsGroupsAndExpandsThem) {
    const Regex regex(R"((?<name>\w+)(!)?=(\d*))");
    // Starting at 3 passes over "a=1", which would match first otherwise.
    const auto match = regex.find("a=1 key=", 3);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->range(), (Range{4, 8}));
    EXPECT_EQ(match->group(1), "key");
    // A group that took no part has no value, unlike one that matched nothing, though both expand
    // to nothing.
    EXPECT_EQ(match->group(2), std::nullopt);
    EXPECT_EQ(match->group(3), "");
    EXPECT_EQ(regex.expand(*match, "$1s ${name}|${1}0|$2|$$1"), "keys key|key0||$1");
    // References to groups that do not exist, and an unclosed brace, stay as written.
    EXPECT_EQ(regex.expand(*match, "$x$ ${y} $9 ${"), "$x$ ${y} $9 ${");
}

TEST(Regex, TellsSyntaxErrorsFromExcessiveSize) {
    EXPECT_EQ(test::error_of(Regex::compile(R"((\w)", {.unicode_classes = true})), R"(missing ): (\w)");
    // The pattern is well formed but compiles to more than the limit allows, and the error code
    // tells the two cases apart.
    const auto huge = Regex::compile(R"(\pL{1000})", {.size_limit = 1 << 16});
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().code(), std::errc::value_too_large);
}

TEST(Regex, IsLineLocalOnlyWithoutAnchorsAndLineEnds) {
    for (const std::string& pattern :
         {Regex::escape(R"(\section{a.b} ^$[é])"), std::string(R"(\b(\w+|\d)x*)")})
        EXPECT_TRUE(Regex(pattern).is_line_local()) << pattern;
    // Negated classes are here too, since a line feed is among what `[^a]` and `\W` match.
    for (const char* pattern :
         {"^a", "a$", "a.", R"(\s)", "[^a]", R"(\n)", R"(\x0a)", "a\rb", "\\\n", R"(\W)"})
        EXPECT_FALSE(Regex(pattern).is_line_local()) << pattern;
}

}  // namespace
}  // namespace quorbin
