#include "latex/rules/quotes.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::latex::rules::quotes {
namespace {

using testing::Marked;

TEST(SmartQuotes, OpenOrCloseOrStayStraight) {
    struct Case {
        const char* marked;
        const char* expected;
    } cases[] = {
        {"|Start", "``"},
        {"Say |hi", "``"},
        {"A (|x", "``"},
        {"well-|known", "``"},
        {"word| next", "''"},
        {"end.| next", "''"},
        // An accent, a formula, typewriter text: the quote stays.
        {"\\|a", "straight"},
        {"A $x|$ b", "straight"},
        {"A $x$ b| c", "''"},
        {"A \\texttt{co|de}", "straight"},
        {"A {\\tt co|de}", "straight"},
        {"A {\\tt code} b| c", "''"},
        {"\\ttfamily A b| c", "straight"},
        {"Use \\verb|a«»b| now", "straight"},
    };
    for (const auto& [marked, expected] : cases) {
        Marked m(marked);
        EXPECT_EQ(curly(m.projection, m.selection, "\"").value_or("straight"), expected) << marked;
    }
    Marked german("\\documentclass{article}\n\\usepackage[ngerman]{babel}\n\\begin{document}\nSay "
                  "|hi\n\\end{document}\n");
    EXPECT_EQ(curly(german.projection, german.selection, "\""), std::nullopt);
    Marked letter("Say |hi");
    EXPECT_EQ(curly(letter.projection, letter.selection, "a"), std::nullopt);
}

TEST(SmartQuotes, ShorthandLanguages) {
    for (const char* text :
         {"\\usepackage[ngerman]{babel}", "\\documentclass[french]{article}", "\\setmainlanguage{Russian}",
          "\\begin{otherlanguage*}{german}", "\\usepackage[english, % the second\n ngerman]{babel}",
          "\\usepackage % languages\n[ngerman]{babel}", "%\n\\selectlanguage{german}"})
        EXPECT_TRUE(has_shorthand_language(text)) << text;
    for (const char* text :
         {"\\usepackage[english]{babel}", "% \\usepackage[ngerman]{babel}", "\\usepackage[germany]{babel}",
          "\\begin{german}", "\\emph{french}", "\\usepackage[english, % not ngerman\n]{babel}",
          "\\usepackage[english]{babel} % \\selectlanguage{german}", "50\\% \\selectlanguage{german}",
          "\\usepackage[english]{babel\n% }\n[french]"})
        EXPECT_FALSE(has_shorthand_language(text)) << text;
}

TEST(SmartQuotes, FollowALanguageThatEditsSetOrTakeAwayFarFromTheCaret) {
    // What the text names is kept by chunk and followed through the edits, so a language set in another
    // chunk after the first quote, or taken away, counts at the next.
    std::string text = "\\documentclass{article}\n\\begin{document}\nSay hi.\n\n";
    for (int i = 0; i < 30; ++i)
        text += "Filler words.\n\n";
    text += "End.\n\\end{document}\n";
    const std::size_t caret = text.find("hi.");
    projection::Projection projection;
    std::uint64_t version = 0;
    projection.sync(++version, [&] { return text; }, projection::At{caret}, projection::At{caret}, false);
    const auto quote = [&] { return curly(projection, Range::at(caret), "\"").value_or("straight"); };
    const auto edit = [&](std::size_t at, std::size_t removed, std::string_view with) {
        text.replace(at, removed, with);
        projection.sync(
            ++version,
            [&] {
                return projection::SourceEdit(projection::At{at}, projection::At{at + removed},
                                              std::string(with));
            },
            projection::At{caret}, projection::At{caret}, false);
        ASSERT_EQ(projection.source(), text);
    };
    EXPECT_EQ(quote(), "``");
    const std::string german = "\\selectlanguage{german}\n\n";
    const std::size_t end = text.find("End.");
    edit(end, 0, german);
    EXPECT_EQ(quote(), "straight");
    edit(end, german.size(), "");
    EXPECT_EQ(quote(), "``");
    // A language named in prose sets none.
    edit(end, 0, "Greek letters.\n\n");
    EXPECT_EQ(quote(), "``");
    // Nor does one named in a comment, until the comment sign goes.
    edit(end, 0, "%\\selectlanguage{french}\n\n");
    EXPECT_EQ(quote(), "``");
    edit(end, 1, "");
    EXPECT_EQ(quote(), "straight");
}

TEST(SmartQuotes, ALanguageNamedInProseReadsOnlyTheChunksThatNameOne) {
    // Prose that names a shorthand language sets none; a command that does may read its arguments on into
    // the chunks after its own. The answer is that of the whole text, read in the chunks that name one and
    // in those a command reads on into.
    struct Case {
        const char* body;
        bool straight;
    } cases[] = {
        {"The German edition and the French one.\n\n", false},
        {"\\foreignlanguage{german}{Wort} in prose.\n\n", true},
        {"Then \\selectlanguage\n\n{german} after a blank line.\n\n", true},
        {"\\foreignlanguage{english}{a\n\nb german} across a break.\n\n", true},
        {"\\selectlanguage{english}\n\nGerman words in prose.\n\n", false},
        {"\\foreignlanguage{english}{never closed\n\nGerman words.\n\n", false},
        {"\\begin{otherlanguage*}\r\n\r\n{german}\r\nText.\r\n\\end{otherlanguage*}\r\n\r\n", true},
    };
    for (const auto& [body, straight] : cases) {
        std::string text = "\\documentclass{article}\n\\begin{document}\n";
        for (int n = 0; n < 3000; ++n)
            text += "Filler paragraph " + std::to_string(n) + " with words.\n\n";
        text += body;
        const std::size_t caret = text.size() + 4;
        text += "Say hi.\n\\end{document}\n";
        ASSERT_EQ(has_shorthand_language(text), straight) << body;
        projection::Projection projection;
        projection.sync(1, [&] { return text; }, projection::At{0}, projection::At{0}, false);
        const auto quote = [&](std::size_t at) {
            return curly(projection, Range::at(at), "\"").value_or("straight");
        };
        EXPECT_EQ(quote(caret), straight ? "straight" : "``") << body;
        // After the first quote, what the chunks name is known: a key far above keeps the text from it on
        // apart, and a quote then reads none of it.
        const std::size_t above = text.find("Filler paragraph 100 ") + 3;
        projection.sync(
            2, [&] { return projection::SourceEdit(projection::At{above}, projection::At{above}, "k"); },
            projection::At{caret + 1}, projection::At{caret + 1}, false);
        const std::size_t moved = projection.moved_bytes();
        EXPECT_EQ(quote(caret + 1), straight ? "straight" : "``") << body;
        EXPECT_LE(projection.moved_bytes() - moved, 4096u) << body;
    }
}

}  // namespace
}  // namespace quorbin::latex::rules::quotes
