/*
 * Draws whole documents as rows in a test window and checks what the user sees and what a press
 * reports. A test opens a source, lays out its rows with show_rows, and then finds elements by id
 * or text to click or measure them. Presses reach the pressed list through the on_action callback,
 * so tests clear that list before counting the next press. Where layout bounds say too little, ink
 * paints the presented scene again into a buffer and measures the dark pixels. Positions are
 * therefore valid just for the latest drawing, and a changed document has to be drawn again before
 * it is measured.
 */
#include "app/visual/rows/extensions.h"
#include "app/visual/rows/rows.h"
#include "platform/host/raster/rasterizer.h"
#include "rows_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quorbin::application::visual::rows::test {
namespace {

class ChromeTest : public RowsTest {
protected:
    /// Shows every row of the document in a column.
    void show_rows(Size size = {1000, 2400}) {
        // The sources are gathered inside the callback rather than before it, so that a later
        // redraw() builds the rows from doc as it stands after a sync.
        show_in_root(
            [this](Context& context) {
                RowSources sources;
                sources.projection = &doc;
                sources.assets = assets;
                sources.palette = palette;
                sources.extensions = extensions;
                sources.text_size = 16;
                // The click count is stored with the action, because some elements answer a single
                // press and others just a double one.
                sources.on_action = [this](const ChunkAction& action, std::uint64_t clicks) {
                    pressed.emplace_back(action, clicks);
                };
                Div column = v_flex().w_full();
                // Rows are added in chunk order, which the tests rely on when they compare tops.
                for (std::size_t i = 0; i < doc.chunks().size(); ++i)
                    column.child(rows.render(i, sources, context));
                return std::move(column).into_element();
            },
            size);
    }
    ChunkId id(std::string_view prefix) const { return doc.chunks()[chunk(prefix)].id; }
    Bounds block(ChunkId chunk, std::uint32_t n) const {
        // The id packs the chunk's id above the low 16 bits and the block's number into them:
        // chunk 3, block 2 gives 3 << 16 | 2 = 196610. The number has to stay below 65536, or it
        // would run into the chunk's bits. It must match the id that the rows give their blocks.
        return bounds_of(ElementId("visual-block", static_cast<std::uint64_t>(chunk << 16 | n)));
    }

    struct Ink {
        /// The darkest colour, as 0xRRGGBB.
        std::uint32_t darkest = 0xffffff;
        /// Where the dark pixels start and end across.
        float left = 0;
        float right = 0;
    };
    /// What is painted dark inside `bounds`: the glyphs of a text on a light page.
    Ink ink(Bounds bounds) const {
        // This reads the scene last presented, so the rows must have been shown before, and the
        // bounds must come from that same drawing.
        const Scene& scene = window().delegate.presented_scene();
        const PixelRect whole = scene.pixel_bounds();
        // One 32-bit value holds one pixel, which is why the row stride handed to the rasterizer
        // is the width times 4 bytes.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(whole.width()) * whole.height());
        Rasterizer().paint(scene,
                           {reinterpret_cast<std::uint8_t*>(pixels.data()), whole.width(), whole.height(),
                            whole.width() * 4},
                           {&whole, 1});
        // Bounds are in logical units while the buffer is in device pixels. Coordinates are
        // multiplied by the scale on the way in and divided by it on the way out, so results
        // compare directly with other bounds.
        const float scale = scene.scale_factor();
        const auto lightness = [](std::uint32_t c) {
            return (c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff);
        };
        Ink found;
        // The edges start crossed over. If nothing dark is found, left stays at the full width and
        // right at 0, so an empty area shows up as left greater than right.
        int left = whole.width();
        int right = 0;
        for (int y = static_cast<int>(bounds.top() * scale); y < static_cast<int>(bounds.bottom() * scale);
             ++y) {
            for (int x = static_cast<int>(bounds.left() * scale);
                 x < static_cast<int>(bounds.right() * scale); ++x) {
                // The mask drops the top byte, leaving the three colour channels that lightness
                // adds up.
                const std::uint32_t c = pixels.at(static_cast<std::size_t>(y) * whole.width() + x) & 0xffffff;
                if (lightness(c) < lightness(found.darkest))
                    found.darkest = c;
                // The channel sum must be below 384, an average below 128: 0x7f7f7f sums to 381
                // and counts as dark, 0x808080 sums to 384 and does not. Pale backgrounds and the
                // faint edges of glyphs are left out this way.
                if (lightness(c) < 3 * 128) {
                    left = std::min(left, x);
                    // The right edge is exclusive: a single dark pixel in column 10 gives left 10
                    // and right 11.
                    right = std::max(right, x + 1);
                }
            }
        }
        found.left = static_cast<float>(left) / scale;
        found.right = static_cast<float>(right) / scale;
        return found;
    }

    tamsi::base::text::SharedExtensions extensions = rows::extensions();
    // The cache lives as long as the test, so repeated show_rows calls share it. A test that
    // changes something outside the document can assign a new one.
    RowCache rows;
    // Presses in the order they arrived, each with its click count. Nothing empties it between
    // show_rows calls.
    std::vector<std::pair<ChunkAction, std::uint64_t>> pressed;
};

// One picture and a caption, which the figure dialog can edit.
constexpr std::string_view plot_figure =
    "\\documentclass{article}\n\\begin{document}\n\n"
    "\\begin{figure}\n\\includegraphics{plot}\n\\caption{A plot.}\n\\end{figure}\n\n\\end{document}\n";
// Two panels side by side, which are offered for editing as LaTeX and not in the dialog.
constexpr std::string_view panel_figure =
    "\\documentclass{article}\n\\begin{document}\n\n"
    "\\begin{figure}\n\\begin{subfigure}{0.45\\linewidth}\n\\includegraphics{a}\n\\end{subfigure}\n"
    "\\begin{subfigure}{0.45\\linewidth}\n\\includegraphics{b}\n\\end{subfigure}\n\\end{figure}\n\n"
    "\\end{document}\n";

TEST_F(ChromeTest, APictureOfAnEditableFigureOpensTheDialogOnlyOnADoublePress) {
    open(std::string(plot_figure));
    show_rows();
    const ChunkId plot = id("\\begin{figure}\n\\includegraphics");
    const Bounds picture = block(plot, 0);
    // A single press on the picture must report nothing, so this runs before the double press,
    // while the list is still empty.
    click(picture.center());
    EXPECT_TRUE(pressed.empty());
    multi_click(picture.center(), 2);
    // Only the last entry is examined, so the test does not depend on how many reports the two
    // presses make, just on the final one carrying a count of 2.
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ(pressed.back().first, ChunkAction(action::EditFigure{plot, 0}));
    EXPECT_EQ(pressed.back().second, 2U);

    pressed.clear();
    // The bar's button reports the same action as the picture, but on one press.
    click(bounds_of("edit-figure-0").center());
    ASSERT_EQ(pressed.size(), 1U);
    EXPECT_EQ(pressed[0].first, ChunkAction(action::EditFigure{plot, 0}));
    EXPECT_EQ(pressed[0].second, 1U);
    // The caption follows the picture among the row's blocks.
    EXPECT_GT(block(plot, 1).top(), picture.bottom() - 1);
}

TEST_F(ChromeTest, PanelsTakeTheirShareOfTheFigureWidthAndEditAsLatex) {
    open(std::string(panel_figure));
    show_rows();
    const ChunkId panels = id("\\begin{figure}\n\\begin{subfigure}");
    pressed.clear();
    // Unlike the picture of an editable figure, a panel answers a single press.
    click(block(panels, 0).center());
    ASSERT_EQ(pressed.size(), 1U);
    EXPECT_EQ(pressed[0].first, ChunkAction(action::EditLatex{panels}));
    // Only "Edit LaTeX" is offered: the first button of the bar is it.
    EXPECT_FALSE(find(ElementId("edit-figure-1")));
    pressed.clear();
    click(bounds_of("edit-figure-0").center());
    ASSERT_EQ(pressed.size(), 1U);
    EXPECT_EQ(pressed[0].first, ChunkAction(action::EditLatex{panels}));
    // A panel of 0.45 is 252 px wide: its picture is centred in it.
    const Bounds left = block(panels, 0);
    const Bounds right = block(panels, 1);
    // Two panels of equal width have their centres one panel width plus the space between them
    // apart: 252 + 8 = 260. The 252 is 0.45 of a figure width of 560.
    EXPECT_NEAR(right.center().x - left.center().x, 252 + 8, 1);
}

TEST_F(ChromeTest, TheFoldedPreambleAndTheRawBarReportTheirActions) {
    const std::string text = "\\documentclass{article}\n\\begin{document}\n\nSome prose.\n\\end{document}\n";
    open(text);
    show_rows();
    const ChunkId head = doc.chunks()[0].id;
    // The id is nested: the element's name is combined with the id of the chunk it belongs to,
    // unlike the plain names of the bar buttons.
    click(bounds_of(ElementId(ElementId("show-preamble"), head)).center());
    ASSERT_EQ(pressed.size(), 1U);
    EXPECT_EQ(pressed[0].first, ChunkAction(action::ShowPreamble{}));

    // A chunk shown as LaTeX has the "Editing LaTeX" bar, whose button finishes.
    const ChunkId prose = id("Some");
    doc.set_raw_chunk(prose);
    // The document was opened from this very text, so an offset found in it can serve as a caret
    // position in the source.
    const auto at = text.find("prose");
    // Marking the chunk raw is followed by a sync with the caret inside it, and the redraw comes
    // last so that the bar exists when its button is looked up.
    doc.sync(version, [&] { return source; }, latex::projection::At{at}, latex::projection::At{at}, false);
    redraw();
    pressed.clear();
    click(bounds_of("done-raw-0").center());
    ASSERT_EQ(pressed.size(), 1U);
    EXPECT_EQ(pressed[0].first, ChunkAction(action::FinishLatex{}));
    EXPECT_EQ(pressed[0].second, 1U);

    // The preamble with the caret in it is shown as LaTeX, with a bar to hide it.
    doc.sync(version, [&] { return source; }, latex::projection::At{3}, latex::projection::At{3}, false);
    // Offset 3 lies within \documentclass, so the caret is in the preamble when the rows are drawn
    // again.
    redraw();
    pressed.clear();
    click(bounds_of("hide-preamble-0").center());
    ASSERT_EQ(pressed.size(), 1U);
    EXPECT_EQ(pressed[0].first, ChunkAction(action::HidePreamble{}));

    // The title block names its own \maketitle, after the title set in its chunk.
    open("\\documentclass{article}\n\\begin{document}\n\n\\title{T}\n\\maketitle\n\nProse.\n\\end{document}"
         "\n");
    show_rows();
    const ChunkId made = id("\\title{T}");
    pressed.clear();
    // The id is built from the chunk that starts at \title, since the title and \maketitle share
    // one chunk.
    click(bounds_of(ElementId(ElementId("maketitle-block"), made)).center());
    ASSERT_EQ(pressed.size(), 1U);
    const auto* title = std::get_if<action::EditTitle>(&pressed[0].first);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->chunk, made);
    // At or before the command, past the title.
    EXPECT_GE(title->at.value(), std::string_view("\\title{T}").size());
    // The offset counts from the chunk's start. \title{T} fills 0 to 8, the line break is 9 and
    // \maketitle begins at 10, so just 9 and 10 pass both checks.
    EXPECT_LE(title->at.value(), 10U);
}

TEST_F(ChromeTest, CalloutBlocksContinueTheRowsNumberingAndRowsAreCapped) {
    open("\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}"
         "\n\n"
         "\\begin{theorem}[Zorn]\nEvery chain has a "
         "bound.\n\nSecond.\n\nThird.\n\\end{theorem}\n\n\\end{document}\n");
    show_rows();
    const ChunkId theorem = id("\\begin{theorem}");
    // Block numbers run through the whole callout: the three paragraphs are 0, 1 and 2, with the
    // title sharing the row of the first. Below, the width limit works out as 820 - 2 * 40 = 740.
    const Bounds header = block(theorem, 0);
    EXPECT_GT(block(theorem, 1).top(), header.top());
    EXPECT_GT(block(theorem, 2).top(), block(theorem, 1).top());
    // Rows are at most 820 wide, 2.5 rem inside on each side.
    EXPECT_LE(block(theorem, 1).size.width, 820 - 2 * 2.5F * 16);
}

TEST_F(ChromeTest, ATheoremsStatementRunsInAfterItsTitle) {
    open(
        "\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}"
        "\n\n\\begin{theorem}[Zorn]\nEvery chain has a bound.\n\nSecond.\n\\end{theorem}\n\n"
        "\\begin{proof}\nBy choice.\n\\end{proof}\n\n"
        "\\begin{theorem}\nA statement long enough that it cannot share a line with the title, as it goes on "
        "and on with more and more words until the line is full.\n\\end{theorem}\n\n"
        "\\begin{theorem}\n\\begin{itemize}\n\\item Listed.\n\\end{itemize}\n\\end{theorem}\n\n"
        "\\begin{abstract}\nWe show it.\n\\end{abstract}\n\n\\end{document}\n");
    show_rows({1000, 1600});
    // True when the text starts above the title's lower edge and to the right of its end, that is,
    // on the same line. Asking for a text that is not shown throws instead of giving false.
    const auto beside = [&](std::string_view title, std::string_view text) {
        const Bounds heading = find_text(title).value();
        const Bounds statement = find_text(text).value();
        return statement.top() < heading.bottom() && statement.left() > heading.right();
    };
    EXPECT_TRUE(beside("Theorem 1 (Zorn).", "Every chain has a bound."));
    EXPECT_TRUE(beside("Proof.", "By choice."));
    // An abstract's heading stands on its own line, so it serves as the counterexample to the
    // theorem and the proof.
    EXPECT_FALSE(beside("Abstract", "We show it."));
    // A long statement starts on the title's line too, and wraps under the title at the body's edge.
    const Bounds title = find_text("Theorem 2.").value();
    // The block is measured here and not the text, because a paragraph that wraps under its title
    // has its left edge at the title's left, not behind it.
    const Bounds statement = block(id("\\begin{theorem}\nA statement"), 0);
    EXPECT_LT(statement.top(), title.bottom());
    EXPECT_NEAR(statement.left(), title.left(), 1);
    // More than one and a half title heights means that the statement takes at least two lines.
    EXPECT_GT(statement.height(), 1.5F * title.height());
    // The strip begins 2 px past the title, so that the title's own glyphs are not measured. Ink
    // within 16 px of the title then proves that the statement begins on that line and was not
    // pushed whole to the next one.
    const Ink first_line = ink({{title.right() + 2, title.top()}, {900 - title.right(), title.height()}});
    EXPECT_LT(first_line.left, title.right() + 16);
    // A list cannot run in: it stands below its title.
    EXPECT_GT(find_text("Listed.").value().top(), find_text("Theorem 3.").value().bottom());
    // The blocks after the first paragraph stand below, numbered on.
    const ChunkId theorem = id("\\begin{theorem}[Zorn]");
    EXPECT_GT(block(theorem, 1).top(), block(theorem, 0).bottom());
    EXPECT_TRUE(shows("Second."));
}

TEST_F(ChromeTest, ADocumentLooksTheSameInEitherLanguageAndEachBlockFollowsItsOwnText) {
    open("\\documentclass{article}\n\\usepackage{amsthm}\n\\newtheorem{theorem}{Theorem}\n\\begin{document}"
         "\n\nPlain words.\n\nמילים פשוטות.\n\n\\begin{theorem}\nEvery chain has a bound.\n\\end{theorem}\n\n"
         "\\begin{theorem}\nלכל שרשרת יש חסם.\n\\end{theorem}\n\n\\end{document}\n");
    // Both passes make identical demands. The interface's direction must not move anything, since
    // each block takes its side from its own text.
    for (const auto language : {LayoutDirection::LeftToRight, LayoutDirection::RightToLeft}) {
        SCOPED_TRACE(language == LayoutDirection::RightToLeft ? "right to left" : "left to right");
        set_global(GlobalLayoutDirection{language});
        // An empty cache makes the rows be built under the direction just set, so the second pass
        // cannot be satisfied by rows left from the first.
        rows = RowCache();
        show_rows({1000, 1200});
        const Bounds english = block(id("Plain"), 0);
        const Bounds hebrew = block(id("מילים"), 0);
        // The blocks span the column, so their bounds would not tell the sides apart. The ink
        // does: short English text ends before the middle, and short Hebrew text starts after it.
        EXPECT_LT(ink(english).right, english.center().x);
        EXPECT_GT(ink(hebrew).left, hebrew.center().x);
        // A theorem's bar and title stand at the side where its text starts, whatever language its title is
        // in.
        const auto strip = [&](std::string_view title) {
            const Bounds line = find_text(title).value();
            // The first value covers the full page width at the title's height and so includes the
            // bar; the second covers the title alone. The difference between them shows on which
            // side the bar stands.
            return std::pair(ink({{0, line.top()}, {1000, line.height()}}), ink(line));
        };
        const auto [first, first_title] = strip("Theorem 1.");
        EXPECT_LT(first.left, first_title.left - 10);
        EXPECT_LT(first_title.right, english.center().x);
        const auto [second, second_title] = strip("Theorem 2.");
        // The mirror of the check above: the title reads "Theorem 2." in Latin letters, yet its
        // bar stands to the right because the statement is Hebrew.
        EXPECT_GT(second.right, second_title.right + 10);
        EXPECT_GT(second_title.left, english.center().x);
    }
}

TEST_F(ChromeTest, ATabularHasNoHeadRowAndAMergedCellTakesItsOwnAlignment) {
    open("\\documentclass{article}\n\\begin{document}\n\n"
         "\\begin{tabular}{|l|l|}\nAlpha & Gamma \\\\\nBeta & Delta \\\\\n\\multicolumn{2}{|c|}{Wide} \\\\\n"
         "\\end{tabular}\n\n\\end{document}\n");
    show_rows();
    const auto alpha = find_text("Alpha");
    const auto beta = find_text("Beta");
    const auto wide = find_text("Wide");
    ASSERT_TRUE(alpha && beta && wide);
    // The first row is drawn like the others.
    EXPECT_EQ(ink(*alpha).darkest, ink(*beta).darkest);
    // The merged cell is centred under both columns, not set at the first one's left.
    const Ink merged = ink(*wide);
    // The table's own centre is the reference, as the merged cell spans both of its columns.
    const Bounds table = block(id("\\begin{tabular}"), 0);
    EXPECT_GT(merged.left, ink(*alpha).right);
    // The middle of the ink is compared, not that of the text's bounds, which may be as wide as
    // the cell whatever the alignment.
    EXPECT_NEAR((merged.left + merged.right) / 2, table.center().x, 3);
}

/// Typesets each formula as a black block 60 pixels wide and 24 high, with an equation number's mark.
Typesetter block_tex() {
    return [](const Path&, std::string_view, std::span<const math::Equation> equations, float,
              std::stop_token) -> Result<std::vector<math::Typeset>> {
        std::vector<math::Typeset> pages;
        // One result is returned for each equation, in the order given. The mark at 12 is half of
        // the 24 px height.
        for (std::size_t i = 0; i < equations.size(); ++i)
            pages.push_back({{std::vector<std::uint8_t>(60 * 24 * 4, 0), 60, 24}, {12}, std::nullopt});
        return pages;
    };
}

TEST_F(ChromeTest, AFormulaSetBetweenAParagraphsLinesHasAsMuchRoomAboveAsBelowInAProofAsInTheText) {
    // The typesetter is replaced before anything is opened, so that no formula is handed to
    // another one.
    assets.update([](Assets& self) { self.typesetter = block_tex(); });
    struct Gaps {
        float above = 0;
        float below = 0;
    };
    // The room between the prose line before the formula's picture and its ink, and between its ink and the
    // line after.
    const auto gaps = [&](std::string body, std::string_view eol) {
        std::string text = "\\documentclass{article}\n\\usepackage{amsmath,amsthm}\n"
                           "\\newtheorem{lemma}{Lemma}\n\\begin{document}\n\n" +
                           body + "\n\n\\end{document}\n";
        // Each insert moves the line feed to at + 1, and the search goes on from at + 2. Starting
        // any earlier would find the same line feed again and never end. With "\n" as the ending
        // the loop does not run.
        for (std::size_t at = text.find('\n'); eol == "\r\n" && at != std::string::npos;
             at = text.find('\n', at + 2))
            text.insert(at, "\r");
        open(text, 0);
        // Drawing the rows first is what asks for the pictures. flush() then sends the waiting
        // requests, the wait lasts until none is queued or running, and the second drawing puts
        // the finished pictures in place.
        show_rows({1000, 900});
        assets.update([](Assets& self) { self.flush(); });
        EXPECT_TRUE(wait_until([&] { return !assets->running && assets->requests.empty(); }));
        show_rows({1000, 900});
        // A line's text keeps the blanks that the prose's leaf ends or starts with.
        const auto line = [&](std::string_view word) -> std::optional<Bounds> {
            for (const std::string& each : texts()) {
                // Texts of nothing but blanks are skipped first, because substr would throw when
                // given npos as its start.
                if (each.find_first_not_of(" \r\n") != std::string::npos &&
                    std::string_view(each).substr(each.find_first_not_of(" \r\n")).starts_with(word))
                    return find_text(each);
            }
            return std::nullopt;
        };
        const auto before = line("Holds");
        const auto after = line("Ends");
        // A helper that returns a value cannot use ASSERT, so it records the failure and returns
        // zero gaps.
        if (!before || !after) {
            ADD_FAILURE() << "no prose around the formula in " << body;
            return Gaps{};
        }
        // The picture is centred in the column, clear of the short lines of prose at its start.
        const Bounds between{{440, before->bottom()}, {120, after->top() - before->bottom()}};
        // The strip runs from x = 440 to 560, around the middle of the 1000 px page, and the 60 px
        // picture fits inside it. The colour at its corner is taken as the background.
        const auto picture = inked_bounds(between, color_at(between.origin));
        if (!picture) {
            ADD_FAILURE() << "no picture drawn in " << body;
            return Gaps{};
        }
        // A height close to 24 shows that the ink measured is the whole picture and nothing
        // besides it.
        EXPECT_NEAR(picture->height(), 24, 2) << body;
        return Gaps{picture->top() - before->bottom(), after->top() - picture->bottom()};
    };
    const Gaps text = gaps("Holds \\begin{equation} u = v \\end{equation} Ends.", "\n");
    EXPECT_NEAR(text.above, text.below, 2);
    // Equal gaps would also pass if both were zero, so some real room is demanded too.
    EXPECT_GT(text.above, 6);

    // The variants cover numbered and unnumbered displays, formulas within a line or on lines of
    // their own, a label, and a paragraph ahead of the formula's one.
    const char* const inside[] = {
        "\\begin{proof}\nHolds \\begin{equation} u = v \\end{equation} Ends.\n\\end{proof}",
        "\\begin{proof}\nHolds\n\\begin{equation*} u = v \\end{equation*}\nEnds.\n\\end{proof}",
        ("\\begin{proof}\nFirst.\n\nHolds \\begin{equation} u = v \\label{eq:uv} \\end{equation} "
         "Ends.\n\\end{proof}"),
        "\\begin{lemma}\nHolds \\begin{equation*} u = v \\end{equation*} Ends.\n\\end{lemma}",
        "\\begin{lemma}\\label{lem:a}\nHolds\n\\begin{align} u &= v \\end{align}\nEnds.\n\\end{lemma}",
    };
    for (const char* const body : inside) {
        for (const std::string_view eol : {"\n", "\r\n"}) {
            const Gaps callout = gaps(body, eol);
            EXPECT_NEAR(callout.above, text.above, 2) << body;
            EXPECT_NEAR(callout.below, text.below, 2) << body;
        }
    }

    // A formula that stands as a paragraph of its own keeps the room that a callout leaves between its
    // paragraphs.
    const Gaps own =
        gaps("\\begin{proof}\nHolds\n\n\\begin{equation} u = v \\end{equation}\n\nEnds.\n\\end{proof}", "\n");
    // Here the room above is smaller than the room below by more than 4 px, which sets this case
    // apart from the even gaps of a formula inside a paragraph.
    EXPECT_LT(own.above + 4, own.below);
}

TEST_F(ChromeTest, ATableWiderThanTheColumnScrollsSidewaysInsideItsFrame) {
    const auto tabular = [](std::string_view word) {
        std::string source = "\\begin{tabular}{" + std::string(16, 'l') + "}\n";
        // Numbers the cells from 1 to 16 and puts a separator before all but the first, so a
        // column can be found by its text.
        for (int column = 1; column <= 16; ++column)
            source += fmt::format("{}{}{}", column == 1 ? "" : " & ", word, column);
        return source + " \\\\\n\\end{tabular}\n\n";
    };
    open("\\documentclass{article}\n\\begin{document}\n\n" + tabular("Column") + "Between.\n\n" +
         tabular("Other") + "\\end{document}\n");
    show_rows({480, 600});
    const Bounds table = block(id("\\begin{tabular}"), 0);
    // The frame has to stay within the 480 px window although its sixteen columns need more.
    EXPECT_LE(table.right(), 480);
    EXPECT_TRUE(find_text("Column1"));
    EXPECT_FALSE(find_text("Column16")) << "the last column starts out of sight";

    // The steps ask for 4000 px in all. The offset has to stop at the table's end, or the last
    // column would leave the frame on the left.
    for (int step = 0; step < 40; ++step)
        scroll(table.center(), ScrollDelta::pixels(-100, 0));
    redraw();
    const auto last = find_text("Column16");
    ASSERT_TRUE(last);
    EXPECT_LE(last->right(), table.right()) << "scrolling brings it into the frame";
    EXPECT_GT(last->left(), table.left());
    EXPECT_TRUE(find_text("Other1")) << "another table keeps its own place";
    EXPECT_FALSE(find_text("Other16"));
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
