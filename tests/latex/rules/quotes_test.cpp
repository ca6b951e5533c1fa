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

}  // namespace
}  // namespace quorbin::latex::rules::quotes
