#include "languages_fixture.h"

namespace quorbin::application {
namespace {

using namespace languages_testing;

TEST_F(Languages, ALongCodeBlockTypedIntoIsColouredAsAFreshParseColoursIt) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto colours = tamsi::code_block_highlighter(theme);
    // The worker colours a landed parse in the theme that asked for it; another theme asks for colours of
    // its own.
    const auto plain = std::make_shared<const tamsi::HighlightTheme>("plain", tamsi::ThemeMode::Light,
                                                                     tamsi::HighlightThemeStyle{});
    const auto plain_colours = tamsi::code_block_highlighter(plain);
    std::string code = long_bibliography();
    const std::string other = "\\begin{tikzpicture}\n\\draw (0,0) -- (1,1);\n\\end{tikzpicture}\n";
    // The last ones begin a line, as a new item does.
    const std::string_view whole[] = {"x", " ", "\n", ".", "~", "\\bibitem{k} $x_1$, \\emph{a}.\n"};
    // Typed alone, they leave the text broken until they are taken back.
    const std::string_view breaking[] = {"{", "}", "$", "%", "\\"};
    std::optional<Range> broken;
    int well_formed = 0;
    int moved_along = 0;
    // Keys typed into a text left broken by an earlier one, and how many of them showed colours moved along.
    int into_broken = 0;
    int into_broken_moved_along = 0;
    // Keys whose colours moved along were those of the parse that landed, so that the block was not drawn
    // again.
    int left_as_shown = 0;
    bool was_broken = false;
    std::mt19937 random(47);
    // Between the environment's two lines, whose names must stay alike.
    const auto place = [&] {
        const size_t first = code.find('\n') + 1;
        return first + random() % (code.rfind("\\end") - first);
    };
    for (int step = 0; step < 200; ++step) {
        if (broken && random() % 2) {
            code.erase(broken->start, broken->size());
            broken.reset();
        } else if (!broken && random() % 4 == 0) {
            // Backspace over a letter or a space.
            const size_t at = code.find_first_of("abcdefghijklmnopqrstuvwxyz ", place());
            if (at < code.rfind("\\end"))
                code.erase(at, 1);
        } else {
            const bool breaks = !broken && random() % 8 == 0;
            const std::string_view piece =
                breaks ? breaking[random() % std::size(breaking)] : whole[random() % std::size(whole)];
            size_t at = place();
            if (piece.ends_with('\n') && piece.size() > 1)
                at = code.rfind('\n', at - 1) + 1;
            code.insert(at, piece);
            if (broken && broken->start >= at)
                *broken = Range::sized(broken->start + piece.size(), broken->size());
            if (breaks)
                broken = Range::sized(at, piece.size());
        }
        // Another block coloured between two keys, as a frame that shows both does.
        if (step % 17 == 0)
            (void)(*colours)(tamsi::base::text::CodeBlock(other, "latex"));
        const tamsi::base::text::CodeBlock block(code, "latex");
        const auto shown = (*colours)(block);
        const std::uint64_t landed_before = tamsi::base::text::code_block_colours_generation();
        moved_along += shown.provisional;
        into_broken += was_broken;
        into_broken_moved_along += was_broken && shown.provisional;
        settle();
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        fresh.replace_text(Rope(code));
        well_formed += !fresh.has_syntax_errors();
        was_broken = fresh.has_syntax_errors();
        // A parse that lands without a word to the blocks leaves them showing what it found.
        if (shown.provisional && tamsi::base::text::code_block_colours_generation() == landed_before) {
            ++left_as_shown;
            ASSERT_EQ(shown.highlights, fresh.styles({0, code.size()}, *theme)) << "step " << step;
        }
        if (step % 5 == 0) {
            const auto in_plain = (*plain_colours)(block);
            ASSERT_FALSE(in_plain.provisional) << "step " << step;
            ASSERT_EQ(in_plain.highlights, fresh.styles({0, code.size()}, *plain)) << "step " << step;
        }
        const auto coloured = (*colours)(block);
        ASSERT_FALSE(coloured.provisional) << "step " << step;
        ASSERT_EQ(coloured.highlights, fresh.styles({0, code.size()}, *theme)) << "step " << step;
        // Asked again, as a second view of the block is, they are the same.
        if (step % 7 == 0)
            ASSERT_EQ((*colours)(block).highlights, coloured.highlights) << "step " << step;
    }
    // Most keys leave the text whole, where the block shows its last colours moved along until its tree,
    // brought up to the edit on a worker, lands.
    EXPECT_GT(well_formed, 100);
    EXPECT_GT(moved_along, 100);
    // A key into a broken text is parsed afresh on the worker too, rather than at the key.
    EXPECT_GT(into_broken, 5);
    EXPECT_EQ(into_broken_moved_along, into_broken);
    EXPECT_GT(left_as_shown, 50);
}

TEST_F(Languages, ALongCodeBlockLeftBrokenForSeveralKeysSettlesAsAFreshParseColoursIt) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto colours = tamsi::code_block_highlighter(theme);
    std::string code = long_bibliography();
    (void)(*colours)(tamsi::base::text::CodeBlock(code, "latex"));
    settle();
    // At the end of the last item, an \emph{ left open and a word typed after it.
    size_t at = code.rfind(".\n\\end");
    for (const std::string_view key : {" \\emph{", "n", "e", "w", "}", "x"}) {
        code.insert(at, key);
        at += key.size();
        const tamsi::base::text::CodeBlock block(code, "latex");
        EXPECT_TRUE((*colours)(block).provisional) << key;
        settle();
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        fresh.replace_text(Rope(code));
        EXPECT_EQ(fresh.has_syntax_errors(), key != "}" && key != "x") << key;
        const auto coloured = (*colours)(block);
        ASSERT_FALSE(coloured.provisional) << key;
        ASSERT_EQ(coloured.highlights, fresh.styles({0, code.size()}, *theme)) << key;
    }
}

TEST_F(Languages, TwoLongCodeBlocksTypedIntoInTurnAndOneCutShortSettleAsFreshParsesColourThem) {
    const auto theme = tamsi::theme().highlight_theme;
    const auto colours = tamsi::code_block_highlighter(theme);
    const auto fresh_colours = [&](const std::string& code) {
        tamsi::highlighter::SyntaxHighlighter fresh("latex");
        fresh.replace_text(Rope(code));
        return fresh.styles({0, code.size()}, *theme);
    };
    std::string first = long_bibliography();
    std::string second = "% second\n" + long_bibliography(200) + "% second\n";
    const auto settled_as_fresh = [&](const std::string& code) {
        const auto coloured = (*colours)(tamsi::base::text::CodeBlock(code, "latex"));
        EXPECT_FALSE(coloured.provisional);
        EXPECT_EQ(coloured.highlights, fresh_colours(code));
    };
    for (const std::string* code : {&first, &second})
        (void)(*colours)(tamsi::base::text::CodeBlock(*code, "latex"));
    settle();
    // A key in each before the other's parse lands.
    first.insert(first.find("Title 7 "), "new ");
    EXPECT_TRUE((*colours)(tamsi::base::text::CodeBlock(first, "latex")).provisional);
    second.insert(second.rfind(".\n\\end"), " More");
    EXPECT_TRUE((*colours)(tamsi::base::text::CodeBlock(second, "latex")).provisional);
    settle();
    settled_as_fresh(first);
    settled_as_fresh(second);
    // The first cut below the size parsed on a worker while its last parse runs: that parse, of the text
    // before, lands for nothing.
    first.insert(first.find("Title 9 "), "old ");
    EXPECT_TRUE((*colours)(tamsi::base::text::CodeBlock(first, "latex")).provisional);
    const size_t cut_from = first.find("\\bibitem{src40}");
    first.erase(cut_from, first.rfind("\\end") - cut_from);
    ASSERT_LT(first.size(), 8U * 1024);
    settled_as_fresh(first);
    settle();
    settled_as_fresh(first);
    settled_as_fresh(second);
}

TEST_F(Languages, CodeBlocksKeepTheirTreesWhileTheirTextsAreShortAndNotOnceTheyAreLong) {
    const auto colours = tamsi::code_block_highlighter(tamsi::theme().highlight_theme);
    // Colours each in turn, then the first again: how many trees that took.
    const auto parses_of_first_again = [&](const std::vector<std::string>& codes) {
        for (const std::string& code : codes)
            (void)(*colours)(tamsi::base::text::CodeBlock(code, "latex"));
        const size_t before = tamsi::highlighter::syntax_trees_parsed();
        (void)(*colours)(tamsi::base::text::CodeBlock(codes.front(), "latex"));
        return tamsi::highlighter::syntax_trees_parsed() - before;
    };
    const auto blocks = [](int items) {
        // Each starts and ends otherwise, so that none is taken for an edit of another.
        std::vector<std::string> codes;
        for (const std::string_view mark : {"% a\n", "% b\n", "% c\n"})
            codes.push_back(std::string(mark) + long_bibliography(items) + std::string(mark));
        return codes;
    };
    EXPECT_EQ(parses_of_first_again(blocks(20)), 0U);
    // Three bibliographies of 1,600 items: the oldest tree is let go, and its text is parsed afresh.
    EXPECT_EQ(parses_of_first_again(blocks(1600)), 1U);
}

}  // namespace
}  // namespace quorbin::application
