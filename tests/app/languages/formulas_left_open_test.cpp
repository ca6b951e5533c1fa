#include "languages_fixture.h"

namespace quorbin::application {
namespace {

using namespace languages_testing;

TEST_F(Languages, AHeadingKeepsItsColoursAboveAnUnclosedFormula) {
    const std::string text =
        "\\documentclass{book}\n\\begin{document}\n\\chapter{Spaces}\n\\section[Short]{Intro}\nOne line.\n"
        "Two lines.\nThree lines.\nA stray $ in text.\nMore text.\n\\section{Next}\nx\n\\end{document}\n";
    tamsi::highlighter::SyntaxHighlighter highlighter("latex");
    highlighter.replace_text(Rope(text));
    const auto line = [&](std::string_view start) {
        const size_t at = text.find(start);
        return named_pieces(highlighter, {at, text.find('\n', at)});
    };
    EXPECT_EQ(line("\\chapter"), "<keyword|\\chapter><title|{Spaces}>");
    EXPECT_EQ(line("\\section[Short]"), "<keyword|\\section>[Short]<title|{Intro}>");
    EXPECT_EQ(line("\\section{Next}"), "<keyword|\\section><title|{Next}>");
    EXPECT_EQ(line("\\begin"), "<keyword|\\begin>{<type|document>}");
}

// A dollar left open reads as TeX reads it, ended with its paragraph: the formulas after that are coloured
// as formulas and the prose as prose, where the grammar would read on to the next dollar and colour them
// inside out, and the dollar itself is no formula.
TEST_F(Languages, AFormulaLeftOpenEndsWithItsParagraph) {
    for (const std::string_view end : {"\n", "\r\n"}) {
        for (const std::string_view close :
             {"\n\n", "\\par ", "\n\\item ", "\n\\end{itemize}\n", "\n\\section{Next}\n"}) {
            const std::string text = replace_all(
                fmt::format(
                    "\\begin{{itemize}}\n\\item Let $a$ and $b be{}Then $c$ holds.\n\\end{{itemize}}\n",
                    close),
                "\n", end);
            tamsi::highlighter::SyntaxHighlighter highlighter("latex");
            highlighter.replace_text(Rope(text));
            const auto line = [&](std::string_view start) {
                const size_t at = text.find(start);
                return named_pieces(highlighter, {at, text.find_first_of("\r\n", at)});
            };
            EXPECT_EQ(line("Then"), "Then <string.special.symbol|$c$> holds.") << text;
            EXPECT_THAT(line("Let"), testing::StartsWith("Let <string.special.symbol|$a$> and $b be"))
                << text;
        }
    }
}

// A theorem that the document declares ends a formula left open before it as one that LaTeX knows by name
// does, once the highlighter reads with the document's theorems; read without them again, the formula runs
// on. A book read in parts reads every part again.
TEST_F(Languages, AFormulaLeftOpenEndsAtATheoremTheDocumentDeclares) {
    const std::string paragraph = "Let $x \\begin{conjecture} Then here. \\end{conjecture} So $y$.\n\n";
    for (const std::string& text : {paragraph, repeat("Some $a$ words.\n\n", 12'000) + paragraph +
                                                   repeat("More $b$ words.\n\n", 100)}) {
        tamsi::highlighter::SyntaxHighlighter highlighter("latex");
        highlighter.replace_text(Rope(text));
        const size_t then = text.find("Then");
        const auto line = [&] { return named_pieces(highlighter, {then, text.find('\n', then)}); };
        const std::string as_formula = line();
        EXPECT_NE(as_formula,
                  "Then here. <keyword|\\end>{<type|conjecture>} So <string.special.symbol|$y$>.");

        highlighter.read_as(latex_reading(latex::projection::TheoremNames({"conjecture"})));
        ASSERT_TRUE(highlighter.parse());
        EXPECT_EQ(line(), "Then here. <keyword|\\end>{<type|conjecture>} So <string.special.symbol|$y$>.")
            << text.size();
        highlighter.read_as({});
        ASSERT_TRUE(highlighter.parse());
        EXPECT_EQ(line(), as_formula);
    }
}

// The editor's highlighter reads with the theorems given to it, in the background for a long text, and so do
// the highlighters made after it for a new text.
TEST_F(Languages, TheSourceEditorColoursWithTheDocumentsTheorems) {
    const std::string_view paragraph = "Let $x \\begin{conjecture} Then here. \\end{conjecture} So $y$.\n";
    const auto line = [&](std::string_view start) {
        const std::string text = editor->text().to_string();
        const size_t at = text.rfind(start);
        return named_pieces(highlighter(), editor->text(), {at, text.find('\n', at)});
    };
    const std::string as_prose =
        "Then here. <keyword|\\end>{<type|conjecture>} So <string.special.symbol|$y$>.";
    open_editor("latex", std::string(paragraph));
    EXPECT_NE(line("Then"), as_prose);
    update([&](Context&) {
        editor.update([](InputBaseState& state) {
            state.set_highlighter_reading(latex_reading(latex::projection::TheoremNames({"conjecture"})));
        });
    });
    ASSERT_TRUE(wait_until([&] { return line("Then") == as_prose; })) << line("Then");

    const std::string book = repeat("Some $a$ words.\n\n", 12'000) + std::string(paragraph);
    update([&](Context&) {
        editor.update([&](InputBaseState& state) { state.change_text(TextReplacement::whole(book)); });
    });
    ASSERT_TRUE(wait_until([&] { return line("Let").starts_with("Let $x <keyword|"); })) << line("Let");
    EXPECT_EQ(line("Then"), as_prose);
}

// The visual editor's rows shown as source read with the document's theorems too, short or long, as the
// source editor does: typed into, and once their parse on a worker lands. Another view's blocks, read as
// LaTeX alone, keep their own colours.
TEST_F(Languages, CodeBlocksReadAsTheirDocumentReadsThem) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto reading = std::make_shared<const tamsi::CodeReading>(
        tamsi::CodeReading{"latex", latex_reading(latex::projection::TheoremNames({"conjecture"}))});
    const auto read = tamsi::code_block_highlighter(theme, reading);
    const auto alone = tamsi::code_block_highlighter(theme);
    ASSERT_NE(read, alone);
    EXPECT_EQ(tamsi::code_block_highlighter(theme, reading), read);
    const auto fresh_colours = [&](const std::string& code, bool with_theorems) {
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        if (with_theorems)
            fresh.read_as(reading->apart);
        fresh.replace_text(Rope(code));
        EXPECT_TRUE(fresh.parse());
        return fresh.styles({0, code.size()}, *theme);
    };
    const std::string paragraph = "Let $x \\begin{conjecture} Then here. \\end{conjecture} So $y$.\n";
    for (const std::string& start : {std::string(), long_bibliography()}) {
        std::string code = start + paragraph;
        ASSERT_NE(fresh_colours(code, true), fresh_colours(code, false));
        for (const std::string_view key : {"", "Now ", "x"}) {
            code.insert(code.rfind("Then"), key);
            for (const auto& [colours, with_theorems] : {std::pair{read, true}, std::pair{alone, false}}) {
                (void)(*colours)(tamsi::base::text::CodeBlock(code, "latex"));
                settle();
                const auto coloured = (*colours)(tamsi::base::text::CodeBlock(code, "latex"));
                EXPECT_FALSE(coloured.provisional);
                EXPECT_EQ(coloured.highlights, fresh_colours(code, with_theorems))
                    << code.size() << " '" << key << "' " << with_theorems;
            }
        }
        // A block of another language reads as its own.
        const std::string entry = "@article{k, title = {$x \\begin{conjecture}}}\n";
        tamsi::highlighter::SyntaxHighlighter bibtex("bibtex");
        bibtex.replace_text(Rope(entry));
        EXPECT_EQ((*read)(tamsi::base::text::CodeBlock(entry, "bibtex")).highlights,
                  bibtex.styles({0, entry.size()}, *theme));
    }
}

}  // namespace
}  // namespace quorbin::application
