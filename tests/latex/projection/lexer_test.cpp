#include "latex/projection/lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorbin::latex::projection {
namespace {

std::vector<Token> lexed(std::string_view text) {
    std::vector<Token> found;
    lex(text, 0, [&](const Token& token) {
        found.push_back(token);
        return true;
    });
    return found;
}

/// The kinds, with names for environments and commands: "Command:section Open Close".
std::string described(const std::vector<Token>& tokens) {
    static constexpr const char* names[] = {
        "Begin",        "End",    "Open",      "Close",   "DisplayOpen", "DisplayClose", "Paren",
        "DoubleDollar", "Dollar", "Ampersand", "Newline", "Command",     "Comment"};
    std::string text;
    for (const Token& token : tokens) {
        if (!text.empty())
            text += ' ';
        text += names[static_cast<int>(token.kind)];
        if (!token.name.empty())
            text += ":" + std::string(token.name);
    }
    return text;
}

TEST(Lexer, ReadsEachKindOfToken) {
    struct Case {
        std::string_view text;
        std::string_view tokens;
    };
    const Case cases[] = {
        {"a\\%b \\$ \\{ \\_", ""},
        {"\\\\", "Newline"},
        {"\\(x\\)", "Paren Paren"},
        {"$$x$$", "DoubleDollar DoubleDollar"},
        {"$$$", "DoubleDollar Dollar"},
        {"\\section*{A}", "Command:section Open Close"},
        {"\\begin {itemize}", "Begin:itemize"},
        {"\\begin\n{itemize}", "Command:begin Open Close"},
        {"\\begin{a%b}", "Command:begin Open Comment"},
        {"\\verb|x{| }", "Command:verb Close"},
        {"\\verb*|x{|", "Command:verb"},
        {"\\lstinline{x}", "Command:lstinline Open Close"},
        {"x & y \\[ \\] \\é", "Ampersand DisplayOpen DisplayClose"},
        {"\\end{x} \\", "End:x"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(described(lexed(test.text)), test.tokens) << test.text;
}

TEST(Lexer, StopsWhereTheCallbackRefusesButRunsCommentsToTheEnd) {
    EXPECT_EQ(lex("{a}b", 0, [](const Token&) { return false; }), 1u);
    EXPECT_EQ(lex("a % b", 0, [](const Token&) { return false; }), 5u);
    EXPECT_EQ(lex("{a}", 7, [](const Token&) { return true; }), 3u);
    // An unterminated verbatim argument runs to the end of the fragment.
    const auto verb = lexed("\\verb|x");
    ASSERT_EQ(verb.size(), 1u);
    EXPECT_EQ(verb[0].end, 7u);
}

TEST(Lexer, EnvironmentNamesAreNotTrimmedAndMayBeEmpty) {
    EXPECT_EQ(environment_name("{}", 0)->name, "");
    EXPECT_EQ(environment_name("{ x }", 0)->name, " x ");
    EXPECT_EQ(environment_name(" \t{a}b", 0)->end, 5u);
    EXPECT_FALSE(environment_name("{ab", 0));
    EXPECT_FALSE(environment_name("{a\\b}", 0));
}

TEST(Lexer, VerbBodiesEndOnTheirLine) {
    EXPECT_EQ(verb_body("|ab|", 0)->end, 3u);
    EXPECT_FALSE(verb_body("|ab\n|", 0));
    EXPECT_FALSE(verb_body(" a ", 0));
    EXPECT_FALSE(verb_body("{a{", 0));
    const auto multibyte = verb_body("éxé", 0);
    ASSERT_TRUE(multibyte);
    EXPECT_EQ(multibyte->delimiter, U'é');
    EXPECT_EQ(verb_end("éxé", 0), 5u);
    EXPECT_EQ(verb_end(" x", 0), 0u);
}

TEST(Lexer, TokensSkipVerbatimBodiesAcrossLines) {
    EXPECT_EQ(described(tokens("\\begin{verbatim}{\n$ \\end{x}\n\\end{verbatim}}")),
              "Begin:verbatim End:verbatim Close");
    EXPECT_EQ(described(tokens("\\begin{alltt}{\\end{alltt}")), "Begin:alltt Open End:alltt");
    EXPECT_EQ(described(tokens("\\begin{verbatim}{ never ends")), "Begin:verbatim");
    EXPECT_EQ(described(tokens("\\textbf{a} % {\r\n$x$")), "Open Close Dollar Dollar");
}

TEST(Lexer, DoubleDollarsOpenADisplayOnlyWhereNoFormulaIsOpen) {
    struct Case {
        std::string_view text;
        std::string_view tokens;
    };
    const Case cases[] = {
        // TeX ends the first formula at the first dollar of the pair: two formulas side by side.
        {"$a$$b$", "Dollar Dollar Dollar Dollar"},
        {"$a$$$b$$", "Dollar Dollar DoubleDollar DoubleDollar"},
        {"$a$ $$b$$ $c$$d$", "Dollar Dollar DoubleDollar DoubleDollar Dollar Dollar Dollar Dollar"},
        {"\\$$a$$b$", "Dollar Dollar Dollar Dollar"},
        // A formula in a group of text is the group's own, inside a formula or a display.
        {"$a \\text{$b$$c$} d$", "Dollar Open Dollar Dollar Dollar Dollar Close Dollar"},
        {"$$ a \\text{ if $b$$c$} $$", "DoubleDollar Open Dollar Dollar Dollar Dollar Close DoubleDollar"},
        {"\\textbf{$a$}$$b$$", "Open Dollar Dollar Close DoubleDollar DoubleDollar"},
        {"$\\frac{a}{b}$$c$", "Dollar Open Close Open Close Dollar Dollar Dollar"},
        // A formula stays open over a line's end, but not over a blank line, where TeX ends it.
        {"$a +\n b$$c$", "Dollar Dollar Dollar Dollar"},
        {"$a\n\n$$b$$", "Dollar DoubleDollar DoubleDollar"},
        {"\\verb|$| $$b$$", "DoubleDollar DoubleDollar"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(described(tokens(test.text)), test.tokens) << test.text;
    // The formula that a line leaves open is carried to the next call.
    DollarState dollars;
    std::vector<Token> found;
    for (const std::string_view line : {"$a", "$$b$"}) {
        lex(
            line, 0,
            [&](const Token& token) {
                found.push_back(token);
                return true;
            },
            dollars);
    }
    EXPECT_EQ(described(found), "Dollar Dollar Dollar Dollar");
    EXPECT_FALSE(dollars.inline_open());
}

TEST(Lexer, DollarFormulasAreTheOutermostOnesAsTeXReadsThem) {
    struct Case {
        std::string_view text;
        std::vector<Range> outermost;
        bool side_by_side = false;
    };
    const Case cases[] = {
        {"$a$$b$", {{0, 3}, {3, 6}}, true},
        {"$a$$$b$$ $c$", {{0, 3}, {9, 12}}, true},
        {"x $a$ $$b$$ \\$ $c$", {{2, 5}, {15, 18}}},
        {"$a \\text{$b$$c$} d$", {{0, 19}}, true},
        {"\\textbf{$a$}$b$", {{8, 11}, {12, 15}}},
        // A blank line ends a formula, and so does the brace of its group.
        {"$a\n\n$b$", {{4, 7}}},
        {"{$a}$b$", {{4, 7}}},
        {"$a % $\n$", {{0, 8}}},
    };
    for (const Case& test : cases) {
        const auto formulas = dollar_formulas(test.text);
        EXPECT_EQ(formulas.outermost, test.outermost) << test.text;
        EXPECT_EQ(formulas.side_by_side, test.side_by_side) << test.text;
    }
}

TEST(Lexer, FormulasSideBySideAreWrittenApartForTheGrammar) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"$a$$b$", "$a$ b "},
        {"$a$$b$$c$ $d$", "$a$ b  c  $d$"},
        {"$a$$$b$$", "$a$\\[b\\]"},
        {"$a \\text{$b$$c$} d$", "$a \\text{$b$ c } d$"},
        {"$a$ $b$ $$c$$", std::nullopt},
        // One that its paragraph ends is no formula.
        {"$a$$b", "$a$ b"},
        {"$a$$b\n\n$", "$a$ b\n\n "},
    };
    for (const auto& [text, apart] : cases)
        EXPECT_EQ(formulas_apart(text), apart) << text;
}

TEST(Lexer, FormulasSideBySideAreJoinedForColouring) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"$a$$b$", "$a  b$"},
        {"$a$$b$$c$ $d$", "$a  b  c$ $d$"},
        {"$a$$$b$$", "$a$\\[b\\]"},
        {"$a \\text{$b$$c$} d$", "$a \\text{$b  c$} d$"},
        {"$a$ $b$ $$c$$", std::nullopt},
        // One that its paragraph ends is no formula.
        {"$a$$b", "$a$ b"},
    };
    for (const auto& [text, joined] : cases)
        EXPECT_EQ(formulas_joined(text), joined) << text;
}

// TeX ends a formula left open at its paragraph's end ("Missing $ inserted"); the grammar would read it on to
// the next dollar anywhere, and every formula after it inside out. Its opening dollar reads as a blank.
TEST(Lexer, AFormulaLeftOpenEndsAtItsParagraphsEnd) {
    struct Case {
        std::string_view text;
        std::vector<Range> left_open;
        std::vector<Range> outermost;
        std::optional<std::string> apart;
    };
    const Case cases[] = {
        {"Let $x be.\n\nThen $y$ is.", {{4, 11}}, {{17, 20}}, "Let  x be.\n\nThen $y$ is."},
        {"Let $x be.\r\n\r\nThen $y$.", {{4, 12}}, {{19, 22}}, "Let  x be.\r\n\r\nThen $y$."},
        {"Let $x be.\n  \t\nThen $y$.", {{4, 11}}, {{20, 23}}, "Let  x be.\n  \t\nThen $y$."},
        {"Let $x be.\\par Then $y$.", {{4, 10}}, {{20, 23}}, "Let  x be.\\par Then $y$."},
        {"Let $x be \\[ y \\] and $z$.", {{4, 10}}, {{22, 25}}, "Let  x be \\[ y \\] and $z$."},
        {"\\begin{enumerate}\n\\item $a$ and $b\n\\item $c$\n\\end{enumerate}\n",
         {{32, 35}},
         {{24, 27}, {41, 44}},
         "\\begin{enumerate}\n\\item $a$ and  b\n\\item $c$\n\\end{enumerate}\n"},
        {"\\item $a$ and $b\n\\end{enumerate} $c$",
         {{14, 17}},
         {{6, 9}, {33, 36}},
         "\\item $a$ and  b\n\\end{enumerate} $c$"},
        {"\\begin{theorem}\nLet $x be.\n\\end{theorem}\nThen $y$.",
         {{20, 27}},
         {{46, 49}},
         "\\begin{theorem}\nLet  x be.\n\\end{theorem}\nThen $y$."},
        {"Let $x be.", {{4, 10}}, {}, "Let  x be."},
        // The `\begin` of an environment of paragraphs ends it, as TeX ends the paragraph there.
        {"Let $x \\begin{theorem} y \\end{theorem} then $z$.",
         {{4, 7}},
         {{44, 47}},
         "Let  x \\begin{theorem} y \\end{theorem} then $z$."},
        {"$$ a \\begin{center} b \\end{center}\n\nThen $y$.",
         {{0, 5}},
         {{41, 44}},
         "   a \\begin{center} b \\end{center}\n\nThen $y$."},
        // A display opened in it closes it, as its first dollar does; the dollar after the display's opens
        // one more.
        {"$a $$b$$", {{7, 8}}, {{0, 4}, {4, 7}}, "$a $ b  "},
        // A display left open ends there too ("Display math should end with $$"), its dollars blanks.
        {"A $$ b\n\nThen $y$.", {{2, 7}}, {{13, 16}}, "A    b\n\nThen $y$."},
        {"A $$ b\\par $$c$$", {{2, 6}}, {}, "A    b\\par $$c$$"},
        {"$$\\begin{aligned} a \\end{aligned}\nb$$ $c$", {}, {{38, 41}}, std::nullopt},
        // Nor does a formula end where what it opened ends: its environments, its groups, a line.
        {"$\\begin{pmatrix} a \\end{pmatrix}$ $b$", {}, {{0, 33}, {34, 37}}, std::nullopt},
        {"$a \\begin{minipage}{1cm} b \\end{minipage} c$", {}, {{0, 44}}, std::nullopt},
        {"$a \\text{b \\par c} d$", {}, {{0, 21}}, std::nullopt},
        {"$a\nb$ $$c$$", {}, {{0, 5}}, std::nullopt},
        // A chunk's start ends it, as the start of a part read alone does, after lines where none was open.
        {"$a$ b\n$c$ d\nLet $x\n$$ y $$\nThen $z$.",
         {{16, 19}},
         {{0, 3}, {6, 9}, {32, 35}},
         "$a$ b\n$c$ d\nLet  x\n$$ y $$\nThen $z$."},
    };
    for (const Case& test : cases) {
        const auto formulas = dollar_formulas(test.text);
        EXPECT_EQ(formulas.left_open, test.left_open) << test.text;
        EXPECT_EQ(formulas.outermost, test.outermost) << test.text;
        EXPECT_EQ(formulas_apart(test.text), test.apart) << test.text;
    }
}

TEST(Lexer, AFormulaLeftOpenEndsWhereAnEnvironmentOfParagraphsBegins) {
    const auto around = [](std::string_view name, std::string_view after) {
        const std::string environment(name);
        return "Let $x \\begin{" + environment + "} y \\end{" + environment + "}" + std::string(after);
    };
    // The lists, theorems, proofs, quotations and aligned blocks that TeX begins a paragraph for.
    for (const std::string_view name :
         {"itemize", "enumerate", "description", "theorem", "lemma", "proof", "definition", "quote",
          "quotation", "abstract", "center", "flushleft", "verse", "thebibliography"}) {
        const std::string text = around(name, " then $z$.");
        const auto formulas = dollar_formulas(text);
        EXPECT_EQ(formulas.left_open, (std::vector<Range>{{4, 7}})) << text;
        EXPECT_EQ(formulas.outermost, (std::vector<Range>{{text.size() - 4, text.size() - 1}})) << text;
    }
    // The arrays, matrices, cases and boxes that a formula holds.
    for (const std::string_view name :
         {"array", "pmatrix", "bmatrix", "cases", "aligned", "gathered", "split", "minipage", "tabular"}) {
        const std::string text = around(name, " z$ then $w$.");
        const auto formulas = dollar_formulas(text);
        EXPECT_TRUE(formulas.left_open.empty()) << text;
        EXPECT_EQ(formulas.outermost.size(), 2U) << text;
        EXPECT_EQ(formulas_apart(text), std::nullopt) << text;
    }
}

// A theorem that the document declares with `\newtheorem` begins a paragraph as those of the construct table
// do, though the table does not know its name; any other unknown environment may stand inside a formula.
TEST(Lexer, AFormulaLeftOpenEndsWhereADeclaredTheoremBegins) {
    const std::string text = "Let $x \\begin{conjecture} Then here. \\end{conjecture} and $z$ then $w";
    const TheoremNames theorems({"conjecture", "claim", "conjecture"});
    const auto declared = dollar_formulas(text, theorems);
    EXPECT_EQ(declared.left_open, (std::vector<Range>{{4, 7}, {text.size() - 2, text.size()}}));
    EXPECT_EQ(declared.outermost, (std::vector<Range>{{text.find("$z"), text.find("$z") + 3}}));
    EXPECT_EQ(formulas_apart(text, theorems),
              "Let  x \\begin{conjecture} Then here. \\end{conjecture} and $z$ then  w");
    // Unknown, it is read as one the formula holds, which the dollar before `z` closes.
    const auto unknown = dollar_formulas(text);
    EXPECT_EQ(unknown.outermost.front(), (Range{4, text.find("$z") + 1}));
    EXPECT_EQ(dollar_formulas(text, TheoremNames({"claim"})).outermost, unknown.outermost);
    EXPECT_TRUE(begins_paragraphs("conjecture", theorems));
    EXPECT_FALSE(begins_paragraphs("conjecture"));
    EXPECT_EQ(theorems, TheoremNames({"claim", "conjecture"}));
    EXPECT_NE(theorems, TheoremNames({"claim"}));
    EXPECT_NE(theorems.key(), TheoremNames({"claim"}).key());
}

/// A list of `count` items, each a line with formulas, every tenth holding two side by side.
std::string list_of_formulas(int count) {
    std::string text = "\\begin{enumerate}\n";
    for (int n = 0; n < count; ++n)
        text +=
            n % 10 == 3 ? "\\item two $a$$b$ apart.\n" : "\\item one $x_{" + std::to_string(n) + "}$ here.\n";
    return text + "\\end{enumerate}\n";
}

// Read again from the last reading, the formulas of a long text are those of a fresh reading whatever is
// typed: a letter, a pair side by side, a formula that an item ends or a blank line reads the lines about the
// edit alone; a dollar, a brace, a display or a verbatim body left open at a line's end reads the whole text,
// and so does taking it back, which the reading before left open.
TEST(Lexer, FormulasReadAgainAboutAnEditAreThoseOfAFreshReading) {
    const std::string list = list_of_formulas(300);
    FormulasApart formulas;
    ASSERT_EQ(formulas.read(list), formulas_apart(list));
    EXPECT_EQ(formulas.bytes_read(), list.size());
    struct Edit {
        std::string_view typed;
        bool at_line_end = false;  // Else in the middle of an item's line.
        bool alone = false;
    };
    const Edit edits[] = {
        {"w", false, true},
        {"$c$$d$ ", false, true},
        {"$y \\item z ", false, true},
        {"\\verb|$| and \\verb|x", false, true},
        {"\n\n", false, true},
        {"$", true, false},
        {"{", true, false},
        {"$$", true, false},
        {"\\begin{verbatim}", true, false},
    };
    const std::size_t middle = list.find("\\item one $x_{150}") + 7;
    const std::size_t line_end = list.find('\n', middle);
    for (const Edit& edit : edits) {
        std::string text = list;
        text.insert(edit.at_line_end ? line_end : middle, edit.typed);
        EXPECT_EQ(formulas.read(text), formulas_apart(text)) << "typed " << edit.typed;
        EXPECT_EQ(formulas.bytes_read() < text.size() / 10, edit.alone) << "typed " << edit.typed;
        EXPECT_EQ(formulas.read(list), formulas_apart(list)) << "took back " << edit.typed;
        EXPECT_EQ(formulas.bytes_read() < list.size() / 10, edit.alone) << "took back " << edit.typed;
    }
    // Theorems of another document read whole; the same again, about the edit.
    const TheoremNames claims({"claim"});
    std::string text = list;
    text.insert(middle, "y");
    EXPECT_EQ(formulas.read(text, claims), formulas_apart(text, claims));
    EXPECT_EQ(formulas.bytes_read(), text.size());
    text.insert(middle, "z");
    EXPECT_EQ(formulas.read(text, claims), formulas_apart(text, claims));
    EXPECT_LT(formulas.bytes_read(), text.size() / 10);
}

// Random edits give the fresh reading's formulas, and so does taking back each that may leave something open
// at the end of a line; most of those that leave nothing open, typed at the start of a line, read only the
// lines about them.
TEST(Lexer, FormulasReadAgainAfterRandomEditsAreThoseOfAFreshReading) {
    std::string text = list_of_formulas(200);
    FormulasApart formulas;
    std::mt19937 random(7);
    constexpr std::string_view closed[] = {"a", " ", "$a$", "$a$$b$", "\\item ", "\\par ", "\n"};
    constexpr std::string_view opening[] = {"$",
                                            "$$",
                                            "{",
                                            "}",
                                            "\r\n",
                                            "\\",
                                            "%",
                                            "\\verb|",
                                            "|",
                                            "\\begin{verbatim}",
                                            "\\end{verbatim}",
                                            "\\begin{claim}"};
    const TheoremNames claims({"claim"});
    int alone = 0;
    for (int step = 0; step < 600; ++step) {
        const std::string before = text;
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        const bool open = random() % 2 == 0;
        if (open && random() % 3 == 0)
            text.erase(at, std::min<std::size_t>(1 + random() % 4, text.size() - at));
        else if (open)
            text.insert(at, opening[random() % std::size(opening)]);
        else  // At the start of a line, where it closes what it opens.
            text.insert(std::min(text.find('\n', at) + 1, text.size()), closed[random() % std::size(closed)]);
        ASSERT_EQ(formulas.read(text, claims), formulas_apart(text, claims)) << "step " << step;
        alone += formulas.bytes_read() < text.size() / 10 ? 1 : 0;
        if (open) {
            text = before;
            ASSERT_EQ(formulas.read(text, claims), formulas_apart(text, claims))
                << "step " << step << " back";
        }
    }
    EXPECT_GT(alone, 200);
}

TEST(Lexer, BalanceCountsEnvironmentsGroupsAndMath) {
    for (const std::string_view text :
         {"", "$x$", "\\begin{verbatim}{\\end{verbatim}", "\\verb|}|", "\\begin{a}{[}\\end{a}",
          "\\(x\\) \\[y\\] $$z$$", "a ] b [", "$a$$b$", "$a$$$b$$", "$x \\text{$y$$z$}$"})
        EXPECT_TRUE(balanced(text)) << text;
    for (const std::string_view text :
         {"{", "}{", "\\end{a}", "\\begin{a}\\end{b}", "$", "\\[", "$$", "\\)\\(", "$a$$b", "$a$$$b$"})
        EXPECT_FALSE(balanced(text)) << text;
    EXPECT_EQ(open_groups("{{}"), 1);
    EXPECT_EQ(open_groups("}"), -1);
    EXPECT_TRUE(same_structure("\\textbf{a}", "\\emph{b}"));
    EXPECT_FALSE(same_structure("{a}", "a"));
    EXPECT_FALSE(same_structure("\\begin{a}", "\\begin{b}"));
}

}  // namespace
}  // namespace quorbin::latex::projection
