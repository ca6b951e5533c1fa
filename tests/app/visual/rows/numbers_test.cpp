/*
 * Checks how numbers from a LaTeX compile reach displays, algorithms and theorems. No compiler
 * runs: compiled() stores parsed \newlabel lines in the assets, and display() stores a made-up
 * picture under the key that the row will ask for, then builds the row and returns its math atom.
 * A test therefore opens its source first, sets the numbers, and calls display() last. The tests
 * then compare the numbers, their placement and whether they are stale.
 */
#include "app/visual/rows/numbers.h"
#include "latex/labels/labels.h"
#include "math/source_text.h"
#include "rows_fixture.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace quorbin::application::visual::rows::test {
namespace {

using latex::labels::Number;

class NumbersTest : public RowsTest {
protected:
    /// The display's math atom, after its picture was typeset with number marks at `marks`.
    atom::Math display(std::vector<float> marks, std::string_view chunk_start = "\\begin{align}") {
        // The chunk is found by how its text starts, so for a display inside a proof or theorem
        // the start of that environment has to be passed.
        const std::size_t index = chunk(chunk_start);
        const auto view = doc.view(index);
        const auto& chunk_text = doc.chunks()[index].span.text(doc.source());
        // Just the first display of the chunk gets a picture; the loop ends after it.
        for (const auto& occurrence : view->constructs) {
            if (occurrence.construct->role != projection::ConstructRole::DisplayMath)
                continue;
            // Occurrences are measured from the start of the chunk, so the slice is taken from the
            // chunk's text, not from the whole source.
            const auto formula =
                latex::projection::local_slice(chunk_text, {occurrence.start, occurrence.end});
            assets.update([&](Assets& self) {
                math::mask::Mask mask;
                mask.width = 4;
                mask.height = 40;
                std::vector<std::uint8_t> alpha(4 * 40, 0);
                // Ink fills rows 10 to 29 of 40, which leaves 10 blank rows above and 10 below.
                // The expected margins follow from this.
                for (std::size_t row = 10; row < 30; ++row)
                    alpha[row * 4 + 1] = 200;
                mask.set_pixels(alpha);
                mask.marks = std::make_shared<const std::vector<float>>(std::move(marks));
                // A test may call this twice for one formula with other marks. Emptying this store
                // keeps anything held from the earlier mask from being used after the mask is
                // replaced.
                self.tinted.clear();
                // The key must be made from the same formula, display flag and size as the row
                // uses, or the row would not find the picture.
                self.drawn.insert(self.formula_key(formula, true, palette.text_size / 10),
                                  Slot<Drawn>::ready(Drawn{mask, std::nullopt}));
            });
            break;
        }
        // The row is built only after the picture is stored, since placement depends on the
        // picture's marks and ink.
        const Built row = built(index);
        std::optional<atom::Math> found;
        // Visits a block and everything nested in it, keeping the first display atom and passing
        // over inline math.
        const auto search = [&](const BlockNode& node) {
            node.walk([&](const BlockNode& each) {
                const auto* paragraph = each.as<text::Paragraph>();
                for (const Atom* atom : paragraph ? atoms(*paragraph) : std::vector<const Atom*>()) {
                    const auto* math = std::get_if<atom::Math>(atom);
                    if (!found && math && math->display)
                        found = *math;
                }
            });
        };
        // A display stands either in a plain block or in the body of a callout, such as a proof or
        // theorem, so both are searched.
        for (const auto& item : row.items) {
            if (const auto* block = std::get_if<item::Block>(&item))
                search(block->node);
            if (const auto* callout = std::get_if<item::Callout>(&item))
                std::ranges::for_each(callout->body, search);
        }
        // If no display was found, a default atom is returned, and the caller's checks on its
        // contents have to notice.
        return found.value_or(atom::Math{});
    }
    // Gives eq:a the number 1 and eq:c the number 2, both on page 1. The \nonumber row between
    // them has no label.
    void compiled(bool stale = false) {
        auto labels = std::make_shared<const latex::labels::Labels>(
            latex::labels::Labels::parse("\\newlabel{eq:a}{{1}{1}}\n\\newlabel{eq:c}{{2}{1}}\n"));
        assets.update(
            [&](Assets& self) { self.set_numbers(latex::labels::Numbers{labels, nullptr, stale}); });
    }
};

constexpr std::string_view aligned =
    "\\begin{document}\n\nBefore.\n\n\\begin{align}\na &= b \\label{eq:a} \\\\\n"
    "c &= d \\nonumber \\\\\ne &= f \\label{eq:c}\n\\end{align}\n\nAfter.\n"
    "\\end{document}\n";

TEST_F(NumbersTest, NumbersStandAtTheirMarksOrAreSpreadBetweenTheInkMargins) {
    open("\\documentclass{article}\n\\usepackage{amsmath}\n" + std::string(aligned));
    EXPECT_FALSE(display({5, 35}).tags.any());  // No compile yet.

    compiled();
    const auto marked = display({5, 35});
    // There is one entry for each row of the align, with the middle one empty for \nonumber.
    // Placement lists just the numbered rows, hence 3 here and 2 below.
    ASSERT_EQ(marked.tags.numbers.size(), 3U);
    EXPECT_FALSE(marked.tags.numbers[1]);
    const auto* rows = std::get_if<numbers::Rows>(&marked.tags.placement);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2U);
    // Two marks match two numbered rows, so they pair up in order: 5 with (1) and 35 with (2).
    EXPECT_EQ((*rows)[0], (std::pair<float, Number>{5, {Number::State::Current, "(1)"}}));
    EXPECT_EQ((*rows)[1].first, 35);
    EXPECT_TRUE(marked.tags.right);

    // Three marks for two numbered rows: spread between the blank bands above and below the ink.
    const auto spread = display({5, 20, 35});
    const auto* margins = std::get_if<numbers::Margins>(&spread.tags.placement);
    ASSERT_TRUE(margins);
    // The ink begins at row 10 and ends before row 30 of 40, so the bands are 10 and 40 - 30 = 10.
    EXPECT_EQ(*margins, (numbers::Margins{10, 10}));
}

TEST_F(NumbersTest, LeqnoPutsTheNumbersOnTheLeft) {
    open("\\documentclass[leqno]{article}\n\\usepackage{amsmath}\n" + std::string(aligned));
    // Passing true marks the numbers as older than the text. They are still shown, but with the
    // state Stale.
    compiled(true);
    const auto tags = display({5, 35}).tags;
    EXPECT_FALSE(tags.right);
    ASSERT_TRUE(tags.numbers[0]);
    EXPECT_EQ(tags.numbers[0]->state, Number::State::Stale);
}

TEST_F(NumbersTest, ADisplayIsNumberedWhereverItStands) {
    constexpr std::string_view preamble = "\\documentclass{book}\n\\usepackage{amsmath,amsthm}\n"
                                          "\\newtheorem{theorem}{Theorem}\n\\begin{document}\n";
    struct Case {
        // The body around the display, and the file's preamble: none for a chapter that a thesis inputs.
        std::string_view open, close, chunk, preamble;
    };
    // The last case has neither a preamble nor \end{document}, so the numbers must not depend on
    // the file loading packages or defining theorems itself.
    for (const Case& each : {Case{"", "", "\\begin{align}", preamble},
                             Case{"\\begin{proof}\nSo.\n", "\\end{proof}\n", "\\begin{proof}", preamble},
                             Case{"\\begin{theorem}\n", "\\end{theorem}\n", "\\begin{theorem}", preamble},
                             Case{"\\begin{proof}\nSo.\n", "\\end{proof}\n", "\\begin{proof}", ""}}) {
        SCOPED_TRACE(fmt::format("{} {}", each.chunk, each.preamble.empty() ? "in an input file" : ""));
        // Doubled braces are fmt's escape for a literal brace; the single pairs are the places to
        // fill.
        open(fmt::format("{}\\chapter{{Results}}\n\nBefore.\n\n{}"
                         "\\begin{{align}}\na &= b \\label{{eq:a}} \\\\\nc &= d \\nonumber \\\\\n"
                         "e &= f \\label{{eq:c}}\n\\end{{align}}\n{}\nAfter.\n{}",
                         each.preamble, each.open, each.close,
                         each.preamble.empty() ? "" : "\\end{document}\n"));
        compiled();
        const auto tags = display({5, 35}, each.chunk).tags;
        EXPECT_EQ(tags.numbers.size(), 3U);
        // The entries are read by index below, so a wrong size must stop this case. Continuing
        // rather than asserting lets the remaining cases run.
        if (tags.numbers.size() != 3U)
            continue;
        EXPECT_EQ(tags.numbers[0], (Number{Number::State::Current, "(1)"}));
        EXPECT_FALSE(tags.numbers[1]);
        EXPECT_EQ(tags.numbers[2], (Number{Number::State::Current, "(2)"}));
        const auto* rows = std::get_if<numbers::Rows>(&tags.placement);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->size(), 2U);
    }
}

// The number a compile gave an algorithm is typeset in its picture; the source shown where no picture is
// drawn is the author's, without the definitions that carry the number.
TEST_F(NumbersTest, AnAlgorithmsNumberGoesIntoItsPictureNotIntoItsShownSource) {
    constexpr std::string_view algorithm =
        "\\begin{algorithm}[htbp]\n\\caption{Refine}\\label{alg:r}\nStep.\n\\end{algorithm}";
    open(fmt::format("\\documentclass{{article}}\n\\usepackage{{algorithm}}\n\\begin{{document}}\n\n"
                     "Before.\n\n{}\n\nAfter.\n\\end{{document}}\n",
                     algorithm));
    // The key is taken before any number is known, so it stands for the algorithm as written.
    const auto before = display({}, "\\begin{algorithm}");
    const auto labels = std::make_shared<const latex::labels::Labels>(
        latex::labels::Labels::parse("\\newlabel{alg:r}{{7}{1}}\n"));
    assets.update([&](Assets& self) { self.set_numbers(latex::labels::Numbers{labels, nullptr, false}); });
    const auto numbered = display({}, "\\begin{algorithm}");
    // The atom keeps the author's text even though its key now belongs to the numbered form.
    EXPECT_EQ(numbered.source, algorithm);
    EXPECT_NE(numbered.key, before.key);
    std::uint64_t typeset = 0;
    assets.update([&](Assets& self) {
        // Builds the key from the source with 7 worked in, in the same way as display() does for
        // plain formulas. Equal keys prove that the numbered text is what gets typeset.
        typeset = self.formula_key(math::numbered(algorithm, "7"), true, palette.text_size / 10);
    });
    EXPECT_EQ(numbered.key, typeset);
}

TEST(BlankBands, AreMeasuredFromTheFirstAndLastRowsWithInk) {
    // Sets the alpha of one pixel in each inked row, and shows the image at twice its height in
    // rows.
    const auto picture = [](int width, int height, std::vector<int> inked) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 0);
        for (int row : inked)
            rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4) + 3] = 255;
        return Picture{
            Image::from_rgba(width, height, std::move(rgba)), {}, {10, 2.0F * static_cast<float>(height)}};
    };
    // Each image row is 2 units high. Rows 0 and 1 lie above the ink, giving 4, and rows 7 to 9
    // below it, giving 6.
    EXPECT_EQ(numbers::blank(picture(3, 10, {2, 6})), (numbers::Margins{4, 6}));
    // Without any ink there are no bands to measure, and the margins stay at their defaults, as
    // they do for a picture without an image.
    EXPECT_EQ(numbers::blank(picture(3, 10, {})), (numbers::Margins{}));
    EXPECT_EQ(numbers::blank(Picture{}), (numbers::Margins{}));
}

TEST_F(NumbersTest, ATheoremShowsTheNumberOfTheLastCompileAndTellsWhenItIsOlderThanTheText) {
    open("\\documentclass{book}\n\\usepackage{amsthm}\n\\newtheorem{thm}{Theorem}[chapter]\n"
         "\\begin{document}\n\n\\chapter{Operators}\n\n\\begin{thm}\\label{thm:b}\nBound.\n\\end{thm}\n\n"
         "\\begin{thm}\nNext.\n\\end{thm}\n\n\\end{document}\n");
    const auto title = [&](std::string_view start) {
        const Built row = built(start);
        const auto& callout = std::get<item::Callout>(row.items.at(0));
        return callout.title + (callout.stale ? " (stale)" : "");
    };
    // Before a compile the number is counted from the text: first theorem of the first chapter.
    EXPECT_EQ(title("\\begin{thm}\\label"), "Theorem 1.1.");
    const auto labels = std::make_shared<const latex::labels::Labels>(
        latex::labels::Labels::parse("\\newlabel{thm:b}{{4.35}{97}{}{thm.4.35}{}}\n"));
    // The second pass changes nothing but the stale flag, so the title has to follow the stored
    // numbers without an edit to the text.
    for (const bool stale : {true, false}) {
        assets.update(
            [&](Assets& self) { self.set_numbers(latex::labels::Numbers{labels, nullptr, stale}); });
        const std::string_view mark = stale ? " (stale)" : "";
        EXPECT_EQ(title("\\begin{thm}\\label"), fmt::format("Theorem 4.35.{}", mark));
        // This theorem has no label, so its number is counted on from the labelled one before it:
        // 4.35 leads to 4.36.
        EXPECT_EQ(title("\\begin{thm}\nNext"), fmt::format("Theorem 4.36.{}", mark));
    }
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
