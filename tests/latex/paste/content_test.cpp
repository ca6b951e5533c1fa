/*
 * Builds small piece and block lists by hand, runs them through the merging, tidying and
 * flattening steps, and compares a compact text form of the result, so one string shows run
 * boundaries, styles and breaks together.
 */
#include "latex/paste/content.h"

#include <gtest/gtest.h>

namespace quorbin::latex::paste {

namespace {

const Style bold{.bold = true};

/// The pieces as text: "|" for a break, a bold run in asterisks.
std::string shown(const Pieces& pieces) {
    std::string out;
    for (const Piece& piece : pieces) {
        const auto* text = std::get_if<Text>(&piece);
        // A piece that holds no text prints as a break. Code is tested before bold, so a run with
        // both styles shows just its backticks.
        if (!text)
            out += "|";
        else if (text->style.code)
            out += "`" + text->text + "`";
        else
            out += text->style.bold ? "*" + text->text + "*" : "[" + text->text + "]";
    }
    return out;
}

Block paragraph(std::string text, Style style = {}) {
    return {Paragraph{{Text{std::move(text), style}}}};
}

}  // namespace

TEST(PastedContent, RunsMergeOnlyWhenTheirStylesAreEqual) {
    Pieces pieces;
    push_text(pieces, {}, "a");
    push_text(pieces, {}, "b");
    push_text(pieces, {.link = SharedString("x")}, "c");
    push_text(pieces, {.link = SharedString("y")}, "d");
    push_text(pieces, {.link = SharedString("y")}, "e");
    pieces.push_back(Break{});
    push_text(pieces, {}, "f");
    // Empty text must add no run, or the result would end in "[]".
    push_text(pieces, {}, "");
    EXPECT_EQ(shown(pieces), "[ab][c][de]|[f]");
}

TEST(PastedContent, TidyingKeepsNoBreakAtTheEdgesAndNoSpaceBeforeOne) {
    EXPECT_EQ(shown(tidy({Break{}, Text{"a  "}, Break{}, Break{}, Text{"b "}})), "[a]|[b]");
    EXPECT_EQ(shown(tidy({Text{" \t"}, Break{}, Text{"\u00A0"}})), "");
}

TEST(PastedContent, FlatteningSeparatesParagraphsWithOneSpace) {
    struct Case {
        Blocks blocks;
        std::string expected;
    };
    // The joining space goes to the start of the following run, as in "[ y]". A paragraph that
    // ends in a break gets no space, since the break already separates it.
    const Case cases[] = {
        {{paragraph("a"), paragraph("b")}, "[a b]"},
        {{paragraph("x", bold), paragraph("y")}, "*x*[ y]"},
        {{{Paragraph{{Text{"a"}, Break{}}}}, paragraph("b")}, "[a]|[b]"},
        {{{Pre{"one   two\n  three"}}}, "`one two three`"},
        {{{List{.items = {{}, {paragraph("p")}}}}}, "[p]"},
        {{{Table{.rows = {{{paragraph("c1")}, {paragraph("c2")}}}}}}, "[c1 c2]"},
    };
    for (const auto& [blocks, expected] : cases) {
        Pieces out;
        flatten(blocks, out);
        EXPECT_EQ(shown(out), expected);
    }
}

}  // namespace quorbin::latex::paste
