/*
 * Gives the LaTeX and BibTeX readers text that is random, never closed or very deeply nested. The
 * random texts check that ranges stay ordered and inside the text, the repeated openings that work
 * does not grow with the square of the length, and the braces that depth does not use up the
 * stack.
 */
#include "latex/bibtex/highlight.h"
#include "latex/bibtex/reader.h"
#include "latex/document/link.h"
#include "latex/index/sites.h"
#include "latex/labels/displays.h"
#include "latex/labels/labels.h"
#include "latex/labels/side.h"
#include "latex/outline.h"
#include "latex/scanner/in_source.h"
#include "latex/scanner/math_regions.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::latex {
namespace {

TEST(HostileInput, RandomFragmentsGiveOrderedRangesInsideTheText) {
    // The literals join into one string before the split, so a bar cannot be a fragment itself.
    // The last two fragments are not valid UTF-8 alone.
    const auto fragments = split(
        R"(\|{|}|[|]|$|%|,|=|"|@|é| |*|\verb|\url|\def|\newenvironment|\section|\label|\input|\begin|\end|)"
        R"({align}|{figure}|{verbatim}|\caption|\iffalse|\fi|\newlabel|@a{|)"
        "\n|\r|\xff|\xc3",
        '|');
    // The standard fixes the numbers this generator gives for a seed, so a failing round comes
    // back on every run.
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (size_t count = random() % 24; count > 0; --count)
            text += fragments[random() % fragments.size()];
        SCOPED_TRACE(text);
        Range rest{0, text.size()};
        for (const Token& token : scan(text)) {
            ASSERT_TRUE(rest.contains(token.span) && !token.span.empty() &&
                        token.argument.end <= text.size());
            // The next token may lie inside this one, such as a label in a title, but must start
            // later. Highlights below may not overlap at all.
            rest.start = token.span.start + 1;
        }
        rest.start = 0;
        for (const bibtex::Highlight& highlight : bibtex::highlights(text)) {
            ASSERT_TRUE(rest.contains(highlight.range) && !highlight.range.empty());
            rest.start = highlight.range.end;
        }
        ASSERT_TRUE(includes::links_of(text));
        math_of(text, scan(text));
        in_source(text);
        headings(text);
        extract_sites(text, "");
        labels::Displays::of_piece(text);
        labels::Labels::parse(text);
        bibtex::entries(text, "");
    }
}

// Read again for every repetition, these would take minutes.
TEST(HostileInput, FailedSearchesDoNotMakeScanningQuadratic) {
    for (const auto unit :
         {R"(\url{)", R"(\ref[)", R"(\section[)", R"(\section{)", R"(\begin{align}\label{)"}) {
        const std::string text = repeat(unit, 40'000) + "\n\n\\label{last}";
        EXPECT_EQ(extract_sites(text, "").labels.back().first, "last") << unit;
        labels::Displays::scan(text);
    }
}

TEST(HostileInput, DeepNestingDoesNotOverflowTheStack) {
    // The class stands at the innermost level, so it must be reached through all the braces;
    // amsart numbers equations on the left by default.
    const std::string text = repeat("{", 100'000) + R"(\documentclass{amsart})" + repeat("}", 100'000);
    EXPECT_EQ(includes::links_of(text)->size(), 1u);
    EXPECT_EQ(labels::equation_side(std::array<std::string_view, 1>{text}), labels::Side::Left);
}

}  // namespace
}  // namespace quorbin::latex
