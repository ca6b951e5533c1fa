/*
 * Pins down how BibTeX text is read into entries and fields, how a search over entries ranks them,
 * and how the text is coloured. Most tests flatten a result list into one string, so a single
 * comparison covers its members, their count and their order. The last test has no expected output
 * of its own: it holds highlighting of a range to highlighting of the whole text.
 */
#include "latex/bibtex/cite_index.h"
#include "latex/bibtex/highlight.h"
#include "latex/bibtex/reader.h"
#include "support/rope.h"
#include "support/strings.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace quorbin::latex::bibtex {
namespace {

TEST(BibtexReader, ReadsEntriesAndLeavesOutMalformedOnes) {
    const auto found = entries("junk a@b{c,\n"
                               "@String{jan = \"January\"}\r\n"
                               "  @Article{Key1, title={A {B}\n C}, author = {Quell, Mira}, year = 2020}\n"
                               "@my type{k,\n"
                               "@misc{a}b,\n"
                               "@misc{open, title = {Never closed\n"
                               "@book( dated , year = {}, date = \"2019-05-01\")\n"
                               "@{onlykey}\n",
                               "r.bib");
    // An assertion that ends the test on failure, since the lines below index into the list.
    ASSERT_EQ(join(found, " ", &KeyedEntry::key), "Key1 open dated onlykey");
    // The 2 is the line counted from zero, after the junk and the @String. The title loses its
    // inner braces, and its line break becomes one space.
    EXPECT_EQ(found[0].entry, (BibEntry{{"r.bib", 2, 0}, "A B C", "Mira Quell", "2020"}));
    EXPECT_EQ(found[1].entry.title, "Never closed");
    // An empty year counts as none, so the year comes from the start of the date.
    EXPECT_EQ(found[2].entry.year, "2019");
}

TEST(BibtexReader, ReadsFields) {
    // The first of two fields with one name wins, whatever their case. Only the first piece of a #
    // chain is kept, and a brace that closes nothing ends the body.
    const std::pair<std::string_view, Fields> cases[] = {
        {R"(Title = {X}, TITLE = {Y},, a-b = c)", {{"title", "X"}, {"a-b", "c"}}},
        {R"(a = "He said \"no\" {"}", b = {\LaTeX \& "co"})",
         {{"a", R"(He said \"no\" ")"}, {"b", R"(LaTeX \& "co")"}}},
        {R"(title = "A" # b, year = 2020)", {{"title", "A"}}},
        {"year = 2020\n}\n\n", {{"year", "2020"}}},
        {"year = 2020\n}\n% The next one\n", {{"year", "2020"}}},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(fields(body), expected) << body;
}

TEST(BibtexReader, TidiesAuthorsAndJudgesKeys) {
    EXPECT_EQ(tidy_authors("Tessby, Orlan and Quell, Mira and Dorn, J. and Vask, R."),
              "Orlan Tessby, Mira Quell, J. Dorn et al.");
    // Only a lowercase "and" separates names. The empty name is dropped and not counted, which
    // leaves three, too few for "et al."
    EXPECT_EQ(tidy_authors("A AND B and  and C and D,"), "A AND B, C, D");
    EXPECT_TRUE(is_key("tessby1984|x") && is_key("müller2020"));
    for (const auto text : {"", "a b", "a,b", "a~b", "a%b", "a\u0085"})
        EXPECT_FALSE(is_key(text)) << text;
}

TEST(CiteIndex, RanksByWhereTheWordsMatch) {
    const CiteIndex index = CiteIndex::build({
        {"a", {{"a.bib"}, "Heart", "", "1984"}},
        {"b", {{"a.bib"}, "", "Ann Stuart"}},
        {"c", {{"a.bib"}, "The heart-ART", "Émile Dorn", "1984"}},
        {"dart", {{"a.bib"}}},
        {"e", {{"a.bib"}, "", "Mira Quell, Art Vask"}},
        {"f", {{"b.bib"}, "", "Art Vask"}},
        {"Artful", {{"b.bib"}}},
        {"art", {{"b.bib"}}},
    });
    const auto keys = [&](std::string_view query, std::optional<std::string_view> skipped = {},
                          size_t limit = 10) {
        return join(index.search(query, skipped, limit), " ", &CiteIndex::Hit::key);
    };
    // From best to worst: the whole key, the start of a key, the start of the authors, a later
    // name, the inside of a key, then a word of the title and the insides of words in authors and
    // title.
    EXPECT_EQ(keys("Art"), "art Artful f e dart c b a");
    // Leaving out b.bib removes art, Artful and f before the limit counts, so two hits still come
    // back.
    EXPECT_EQ(keys("art", "b.bib", 2), "e dart");
    // Every word must match, each in a field of its own if need be: 19 begins the year and art is
    // in the title.
    EXPECT_EQ(keys("19 art"), "c a");
    EXPECT_EQ(keys("émile 1984"), "c");
    EXPECT_EQ(keys("1"), "");
    // A blank query lists entries by key in byte order, capitals first.
    EXPECT_EQ(keys(" ", {}, 3), "Artful a art");
}

TEST(BibtexHighlight, CapturesTheElementsOfEntries) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"note\n@book{k:1, year = 1984, month = jan # \"x{\"}\"} % end",
         "comment<note> keyword<@book> string.special<k:1> property<year> number<1984> property<month> "
         "constant<jan> "
         "string<\"x{\"}\"> comment<% end>"},
        {"@a(k, % why\n t = {\\emph{b} 5% \\&})",
         "keyword<@a> string.special<k> comment<% why> property<t> string<{> function<\\emph> string<{b} 5% "
         "> function<\\&> string<}>"},
        {"@STRING{acm = {A}}@preamble{\"x\"}",
         "keyword<@STRING> constant<acm> string<{A}> keyword<@preamble> string<\"x\">"},
        {"@comment{a = b}", "keyword<@comment> comment<{a = b}>"},
        {"% @a{b,\n", "comment<% @a{b,>"},
        {"@a{b, t = {open\n @c{d}",
         "keyword<@a> string.special<b> property<t> string<{open\n> keyword<@c> string.special<d>"},
    };
    for (const auto& [text, expected] : cases) {
        const auto show = [&](const Highlight& found) {
            return fmt::format("{}<{}>", found.capture, slice(text, found.range));
        };
        EXPECT_EQ(join(highlights(text), " ", show), expected);
    }
}

TEST(BibtexHighlight, GivesAnyRangeAsTheWholeTextWould) {
    const std::string text =
        "é\n" + repeat("@book{key,\n  title = {Größe\n \\x a@b},\n  year = 1984}\n\n", 3);
    const Rope rope(text);
    for (size_t start = 0; start <= text.size(); ++start) {
        // Starts at every byte, so also inside é, ö and ß, and the last ranges reach past the end
        // of the text.
        const Range range = Range::sized(start, 20);
        std::vector<Highlight> expected;
        for (const Highlight& found : highlights(text)) {
            if (found.range.overlaps(range))
                expected.push_back({found.range.clamped_to(range), found.capture});
        }
        EXPECT_EQ(highlights(rope, range), expected) << range;
    }
}

}  // namespace
}  // namespace quorbin::latex::bibtex
