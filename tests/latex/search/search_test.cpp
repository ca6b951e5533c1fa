/*
 * Checks the matcher and what is built on it for a single text: finding hits with their lines,
 * replacing, and cutting previews to size. Queries are plain text unless made by pattern, and
 * matching stays within a line.
 */
#include "latex/search/matcher.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::latex::search {
namespace {

Matcher compiled(const Query& query) {
    return Matcher::create(query).value().value();
}

Query pattern(std::string text) {
    return {.text = std::move(text), .regular_expression = true};
}

// Lines count from 0. Empty matches are dropped, so x* finds only "xx" in "axxb", and a line end
// written \r\n does not keep $ from matching before it. A plain query holding a line break finds
// nothing.
TEST(ProjectSearch, FindsMatchesWithTheirLines) {
    const std::tuple<Query, std::string_view, std::string_view> cases[] = {
        {{"a.b"}, "axb\r\n\r\na.b A.B", "2:a.b 2:A.B"},
        {pattern("a.b"), "axb\na\nb a.b", "0:axb 2:a.b"},
        {{.text = "a", .match_case = true}, "A\na", "1:a"},
        {{.text = "Résumé", .whole_word = true}, "résumés\nRÉSUMÉ.", "1:RÉSUMÉ"},
        {pattern("x*"), "axxb", "0:xx"},
        {pattern(R"(^\s*%$)"), "a%\r\n\r\n %\r\n%", "2: % 3:%"},
        {{"a\nb"}, "a\nb", ""},
        {pattern("^a"), "a\na\na\na", "0:a 1:a 2:a"},
        {{"a"}, "aaaa", "0:a 0:a 0:a"},
    };
    for (const auto& [query, text, expected] : cases) {
        const auto describe = [&](const Hit& hit) {
            // The preview marks its match with offsets of its own, so they must pick out the same
            // text as the hit's range does.
            EXPECT_EQ(slice(hit.snippet, hit.snippet_range), slice(text, hit.range));
            return std::to_string(hit.line) + ":" + std::string(slice(text, hit.range));
        };
        // The limit of 3 is what cuts "aaaa" to three hits.
        EXPECT_EQ(join(search_text(text, compiled(query), 3), " ", describe), expected) << query.text;
    }
    EXPECT_TRUE(search_text("a", compiled({"a"}), 0).empty());
}

// An empty query is no error: it succeeds without a matcher. Bad syntax and an oversized
// expression are errors.
TEST(ProjectSearch, RefusesBadQueries) {
    EXPECT_FALSE(Matcher::create({}).value());
    EXPECT_FALSE(Matcher::create(pattern("(a")));
    EXPECT_EQ(Matcher::create(pattern(R"(\pL{1000})")).error().message(),
              "The regular expression is too large.");
}

// Only an expression expands $1; a plain query inserts it as written. In the second text \s* takes
// the blank after "xx" but not the line break, and empty matches are left alone, so the count is
// 2.
TEST(ProjectSearch, ReplacesWithinLines) {
    EXPECT_EQ(replace_text("a\r\nba", compiled({"a"}), "$1$$").text, "$1$$\r\nb$1$$");
    const Replaced replaced = replace_text("axx \r\n\nx", compiled(pattern(R"((x*)\s*)")), "<$1>");
    EXPECT_EQ(replaced.text, "a<xx>\r\n\n<x>");
    EXPECT_EQ(replaced.count, 2u);
}

// About 40 bytes are kept before the match: 300 becomes 3 for the ellipsis plus 40, so 43. Cuts
// never split a character: with three-byte signs the start moves from 260 back to 258, which puts
// the match at 3 + 42 = 45.
TEST(ProjectSearch, ShortensPreviewsAroundTheMatch) {
    EXPECT_EQ(snippet("\t  a hit", {5, 8}), (Preview{"a hit", {2, 5}}));
    EXPECT_EQ(snippet(repeat("x", 500), {300, 305}), (Preview{"…" + repeat("x", 160) + "…", {43, 48}}));
    EXPECT_EQ(snippet(repeat("€", 200), {300, 303}), (Preview{"…" + repeat("€", 53) + "…", {45, 48}}));
    EXPECT_EQ(fit("…abcdéXyz", {9, 10}, 6), (Preview{"…éXyz", {5, 6}}));
    EXPECT_EQ(fit("abcMATCH!", {3, 8}, 6), (Preview{"MATCH!", {0, 5}}));
    EXPECT_EQ(fit("abcdeX", {5, 6}, 6), (Preview{"abcdeX", {5, 6}}));
}

// The extension is compared without regard to case, and a dot at the start of a folder's name
// hides what is in it.
TEST(ProjectSearch, TakesVisibleSourceFiles) {
    for (const auto path : {"chapters/intro.tex", "refs.BIB", "notes.txt"})
        EXPECT_TRUE(is_searchable(path)) << path;
    for (const auto path : {".hidden/a.tex", "a/.b.tex", "build.log", "a.texx", "tex"})
        EXPECT_FALSE(is_searchable(path)) << path;
}

}  // namespace
}  // namespace quorbin::latex::search
