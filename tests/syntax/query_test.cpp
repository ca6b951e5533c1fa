/*
 * Compiles queries over JSON and checks which nodes they match, what their patterns tell about
 * themselves and how errors in their source are reported. Most checks go through one helper that
 * parses a text, runs a query over the tree and joins the matches into a string to compare.
 */
#include "support/rope.h"
#include "support/strings.h"
#include "syntax/parser.h"
#include "syntax/query.h"
#include "testing/results.h"

namespace quorbin::syntax {
namespace {

using test::must;

Query json_query(std::string_view source) {
    return must(Query::compile(Language::json(), source));
}

/// The text of the first capture of each match.
std::string run(const Query& query, std::string_view text, QueryOptions options = {}) {
    const Rope rope(text);
    const Tree tree = Parser(Language::json()).parse(rope).value();
    QueryCursor cursor;
    cursor.start(query, tree.root(), rope, options);
    std::vector<std::string_view> found;
    // The loop ends both when the matches run out and when the budget does, so gave_up is asked
    // afterwards to tell them apart. A query run here needs a capture in every match, since the
    // first one is taken unchecked.
    while (const auto match = cursor.next_match())
        found.push_back(match->captures.front().node.text(text));
    return cursor.gave_up() ? "gave up" : join(found, " ");
}

TEST(Query, FiltersMatchesByTheirText) {
    // Where a capture holds several nodes, #eq? wants all of them equal and #any-eq? just one: in
    // [1, 22] the 22 satisfies the latter, and "1" is printed as the first node captured. A
    // predicate that isn't known filters nothing out.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(((number) @n (#eq? @n "22")))", "22"},
        {R"(((number) @n (#not-eq? @n "22")))", "1 3 3"},
        {R"(((number) @n (#match? @n "2$")))", "22"},
        {R"(((number) @n (#not-match? @n "[12]")))", "3 3"},
        {R"(((number) @n (#any-of? @n "1" "22")))", "1 22"},
        {R"(((number) @n (#not-any-of? @n "1" "3")))", "22"},
        {R"((array (number) @a (number) @b (#eq? @a @b)))", "3"},
        {R"((array (number) @n (number) @n (#eq? @n "1")))", ""},
        {R"((array (number) @n (number) @n (#any-eq? @n "22")))", "1"},
        {R"(((number) @n (#unknown? @n)))", "1 22 3 3"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(run(json_query(source), "[[1, 22], [3, 3]]"), expected) << source;
}

TEST(Query, ComparesTextThatSpansChunks) {
    const std::string number = "1" + repeat("0", 20'000) + "2";
    EXPECT_EQ(run(json_query(R"(((number) @n (#match? @n "^10+2$")))"), "[5, " + number + "]"), number);
}

TEST(Query, KeepsToItsRangeDepthAndBudget) {
    const Query query = json_query("(number) @n");
    EXPECT_EQ(run(query, "[1, 2, [3]]", {.range = Range{3, 6}}), "2");
    EXPECT_EQ(run(query, "[1, 2, [3]]", {.range = Range{0, 0}}), "");
    // The document has depth 0, the outer array 1, and its numbers 2; the 3 lies at depth 3 and is
    // left out.
    EXPECT_EQ(run(query, "[1, 2, [3]]", {.max_start_depth = 2}), "1 2");
    EXPECT_EQ(run(query, repeat("[true] ", 1000), {.budget = Budget::within(std::chrono::seconds(0))}),
              "gave up");
}

TEST(Query, DescribesAndDisablesItsPatterns) {
    const std::string_view source =
        "((null) @a (#set! mode one) (#set! flag) (#set! mode two))\n((true) (false) @b)";
    Query query = json_query(source);
    EXPECT_EQ(query.capture_index("b"), 1u);
    ASSERT_EQ(query.patterns().size(), 2u);
    const Pattern& first = query.patterns()[0];
    // Of two settings of the same property the later one holds. A property without a value is
    // still found, unlike one never set, which gives a null pointer.
    EXPECT_EQ(first.property("mode")->value, "two");
    EXPECT_EQ(first.property("flag")->value, std::nullopt);
    EXPECT_EQ(first.property("other"), nullptr);
    EXPECT_TRUE(first.rooted && !query.patterns()[1].rooted);
    EXPECT_EQ(slice(source, query.patterns()[1].source), "((true) (false) @b)");

    query.disable_pattern(0);
    EXPECT_EQ(run(query, "[null, true, false]"), "false");
}

TEST(Query, SaysWhereItsSourceIsWrong) {
    const auto error_of = [](std::string_view source) {
        return test::error_of(Query::compile(Language::json(), source));
    };
    EXPECT_EQ(error_of("(null)\n (nonsense)"), "unknown node kind at line 2, column 3 of the query");
    // An error in a predicate is placed at the start of its pattern, whereas an unknown kind is
    // placed at the name itself.
    EXPECT_EQ(error_of("((null) @a (#eq? @a))"), "#eq? takes two arguments at line 1, column 1 of the query");
    EXPECT_NE(error_of("((null) @a (#match? @a \"(\"))"), "no error");
}

}  // namespace
}  // namespace quorbin::syntax
