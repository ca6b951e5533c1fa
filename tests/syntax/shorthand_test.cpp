#include "support/rope.h"
#include "support/strings.h"
#include "syntax/parser.h"
#include "syntax/shorthand.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quorbin::syntax {
namespace {

/// What the parser reads of `text`: the shorthand of the whole of it at once.
std::string shortened(std::string_view text) {
    std::string out(text.size(), '\0');
    Shorthand::latex_highlighting().write(text, {0, text.size()}, out.data());
    return out;
}

TEST(Shorthand, JoinsTheWordsOfProseAndTheScriptsOfFormulas) {
    struct Case {
        std::string text;
        std::string read;
    };
    const Case cases[] = {
        {"Let the set be", "Let0the0set0be"},
        {"a proof. Then été x", "a0proof.0Then0été0x"},
        // A command ends where it did, and the space before or after a mark stays.
        {"\\item Let $x$ be", "\\item0Let $x$ be"},
        {"see {this} and, then", "see {this} and, then"},
        {"two  spaces\nand a break", "two  spaces\nand0a0break"},
        {"$C_{5} + u_n^2$", "$C0000 + u0000$"},
        {"$t > 0$ or $a:b < c$, don't \\| x", "$t0>00$ or $a:b0<0c$, don't \\|0x"},
        {"$x^{ab}_{12}$", "$x0000000000$"},
        // Scripts of anything else, and escaped marks, keep their structure.
        {"$x_{a b}$ $x^\\alpha$ $e^{-t}$", "$x_{a0b}$ $x^\\alpha$ $e^{-t}$"},
        {"\\_{1} \\^a", "\\_{1} \\^a"},
        {"$x_{}$ $x_{" + std::string(17, '1') + "}$", "$x_{}$ $x_{" + std::string(17, '1') + "}$"},
        {"$x_{" + std::string(16, '1') + "}$", "$" + std::string(20, '0').replace(0, 1, "x") + "$"},
        {"end_", "end_"},
    };
    for (const auto& [text, read] : cases)
        EXPECT_EQ(shortened(text), read) << text;
}

TEST(Shorthand, AParserReadsTheShorthandOfARopeAsThatOfTheWholeText) {
    // Long enough that the reads and the rope's chunks end in the middle of words and scripts.
    std::string text;
    for (int i = 0; i < 900; ++i)
        text += fmt::format("\\begin{{lemma}}\\label{{l{}}} Let $C_{{{}}}$ be the set of $u_n^2$ and é{}\n"
                            "\\end{{lemma}} %  a comment_{{1}}\n",
                            i, i, std::string(i % 7, 'x'));
    Parser plain(Language::latex());
    const Tree expected = plain.parse(shortened(text)).value();
    EXPECT_FALSE(expected.root().has_error());

    Parser parser(Language::latex(), Shorthand::latex_highlighting());
    const Tree tree = parser.parse(Rope(text)).value();
    EXPECT_EQ(tree.root().to_string(), expected.root().to_string());
    EXPECT_EQ(parser.parse(text)->root().to_string(), expected.root().to_string());
    // The words and scripts of prose and formulas are one token each: a tree of fewer nodes.
    EXPECT_LT(expected.root().to_string().size(), plain.parse(text)->root().to_string().size() * 3 / 4);
}

}  // namespace
}  // namespace quorbin::syntax
