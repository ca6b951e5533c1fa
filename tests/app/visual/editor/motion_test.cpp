/*
 * Tests caret movement, word and line boundaries, gaps between chunks and mouse hits without
 * drawing anything. A short LaTeX text is made into a projection, and where a test needs positions
 * on screen, a stand-alone geometry places the projection's leaves on a grid of fixed character
 * cells. The motion functions take both: the projection turns source offsets into leaves and shown
 * characters, the geometry turns those into points and back. Leaves must be registered in the
 * geometry under keys taken from the same projection, and one that is not registered counts as not
 * laid out.
 */
#include "app/visual/editor/motion.h"

#include <gtest/gtest.h>

#include <map>

namespace quorbin::application::visual::motion {
namespace {

using latex::projection::LeafKey;
using latex::projection::Shown;

// The one caret offset serves as both positions that sync takes. Tests that leave it out project
// with the caret at the start of the text.
Projection project(std::string text, std::size_t caret = 0) {
    Projection projection;
    projection.sync(
        1, [&] { return text; }, latex::projection::At{caret}, latex::projection::At{caret}, false);
    return projection;
}

LeafKey leaf_at(const Projection& projection, std::size_t offset) {
    // An offset that belongs to no leaf makes value() throw, so a mistaken test text fails here
    // and not later as a missing leaf in the geometry.
    return projection.to_leaf(latex::projection::At{offset}, true).value().leaf;
}

/// Leaves laid out as lines of `width` characters, 10 px a character and 20 px a line, one leaf under the
/// other, in the order given, or where `place` puts them; a right-to-left leaf's lines run from their right
/// edge.
class Lines final : public Geometry {
public:
    static constexpr float advance = 10;
    static constexpr float height = 20;

    // Twelve characters at width 5 give 12 / 5 + 1 = 3 lines, so the box is 60 px high and the
    // next leaf starts at 70. A length that is an exact multiple of the width gets one more, empty
    // line. The width must not be zero, here and in the other methods, which divide by it.
    void add(LeafKey leaf, std::uint32_t length, std::uint32_t width, bool right_to_left = false) {
        leaves_[leaf] = {top_, length, width, right_to_left};
        const std::size_t lines = length / width + 1;
        top_ += height * static_cast<float>(lines) + gap;
    }
    /// A leaf whose box has its top left corner at (`left`, `top`), as a table's cell.
    void place(LeafKey leaf, std::uint32_t length, std::uint32_t width, float left, float top) {
        // Leaves the running top as it is, so a leaf added afterwards is not put below this one.
        leaves_[leaf] = {top, length, width, false, left};
    }

    std::optional<float> line_height(LeafKey leaf) const override {
        return leaves_.contains(leaf) ? std::optional(height) : std::nullopt;
    }
    std::optional<Point> point(LeafKey leaf, Shown shown, bool after) const override {
        const auto found = leaves_.find(leaf);
        if (found == leaves_.end())
            return std::nullopt;
        const auto& laid = found->second;
        std::uint32_t line = shown.value() / laid.width;
        std::uint32_t column = shown.value() % laid.width;
        // At a wrap one offset has two places. With width 5, offset 5 is at x 0 of the second line
        // if `after` is set, and otherwise at x 50 of the first. The first line has no line before
        // it, so its start stays where it is.
        if (!after && column == 0 && line > 0) {
            --line;
            column = laid.width;
        }
        if (laid.right_to_left)
            column = laid.width - column;
        return Point{laid.left + advance * static_cast<float>(column),
                     laid.top + height * static_cast<float>(line)};
    }
    std::optional<Bounds> bounds(LeafKey leaf) const override {
        const auto found = leaves_.find(leaf);
        if (found == leaves_.end())
            return std::nullopt;
        const auto& laid = found->second;
        const std::size_t wrapped = laid.length / laid.width + 1;
        const auto lines = static_cast<float>(wrapped);
        return Bounds{{laid.left, laid.top}, {advance * static_cast<float>(laid.width), height * lines}};
    }
    std::optional<LeafKey> nearest(Point at) const override {
        std::optional<LeafKey> best;
        float distance = 0;
        for (const auto& [key, laid] : leaves_) {
            const Bounds box = *bounds(key);
            // Only the vertical distance counts, and it is zero inside a box. Cells side by side
            // therefore tie, and the strict comparison keeps the first in key order, whatever the
            // point's x.
            const float dy = std::max({box.top() - at.y, at.y - box.bottom(), 0.0f});
            if (!best || dy < distance) {
                best = key;
                distance = dy;
            }
        }
        return best;
    }
    std::optional<std::pair<Shown, bool>> caret_at(LeafKey leaf, Point at) const override {
        const auto found = leaves_.find(leaf);
        if (found == leaves_.end())
            return std::nullopt;
        const auto& laid = found->second;
        const auto line = static_cast<std::uint32_t>(std::max(0.0f, (at.y - laid.top) / height));
        // Adding half a character rounds to the nearer edge: x 14 gives column 1 and x 15 gives
        // column 2. The column stops at the line's width.
        auto column = std::min(
            static_cast<std::uint32_t>(std::max(0.0f, (at.x - laid.left) / advance + 0.5f)), laid.width);
        if (laid.right_to_left)
            column = laid.width - column;
        return std::pair(Shown{std::min(line * laid.width + column, laid.length)}, true);
    }
    std::optional<LineEnds> line_ends(LeafKey leaf, Point at) const override {
        const auto found = leaves_.find(leaf);
        if (found == leaves_.end())
            return std::nullopt;
        const auto& laid = found->second;
        // A point below the leaf counts as on its last line.
        const auto line = std::min(static_cast<std::uint32_t>(std::max(0.0f, (at.y - laid.top) / height)),
                                   laid.length / laid.width);
        const std::uint32_t start = line * laid.width;
        const std::uint32_t end = std::min(start + laid.width, laid.length);
        // The end of a wrapped line is marked as not `after`, or the same offset would be placed
        // at the start of the next line. At the leaf's own end there is no next line, so the mark
        // is set.
        return LineEnds{{Shown{start}, true}, {Shown{end}, end == laid.length}};
    }
    bool empty() const override { return leaves_.empty(); }

private:
    static constexpr float gap = 10;
    struct Laid {
        float top = 0;
        std::uint32_t length = 0;
        std::uint32_t width = 0;
        bool right_to_left = false;
        // Comes last so that add can leave it out of its braces and get 0.
        float left = 0;
    };
    std::map<LeafKey, Laid> leaves_;
    float top_ = 0;
};

TEST(Motion, GapsFollowTheBlankLinesAndTheKindsOfBothChunks) {
    struct Case {
        std::string text;
        std::optional<std::size_t> gap;
    };
    // The gap is given as a source offset, 3 being the first blank line after "Ab". One blank line
    // between two paragraphs makes none, two do, and before an \input one is enough.
    const Case cases[] = {
        {"Ab\n\nCd\n", std::nullopt},
        {"Ab\n\n\nCd\n", 3},
        {"Ab\n\n\\input{x}\n", 3},
        {"Ab\n", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const Projection projection = project(text);
        EXPECT_EQ(gap(projection, 0), expected) << text;
    }
}

TEST(Motion, LeftAndRightStepOverHiddenMarkupAndIntoTheNextLeaf) {
    const Projection projection = project("Ab \\textbf{cd}\n\nEf\n");
    EXPECT_EQ(horizontal(projection, 0, true, false), 1u);
    // Past the closing brace that nothing shows, into the next paragraph.
    const std::size_t end_of_bold = std::string_view("Ab \\textbf{cd").size();
    EXPECT_EQ(horizontal(projection, end_of_bold, true, false), projection.source().find("Ef"));
    // Going back does not return to the offset left: rightward the caret started before the
    // closing brace, at 13, and leftward it ends after it, at 14. Both look the same on screen.
    EXPECT_EQ(horizontal(projection, projection.source().find("Ef"), false, false), end_of_bold + 1);
    // At the start of the text a step to the left stays where it is.
    EXPECT_EQ(horizontal(projection, 0, false, false), 0u);
    EXPECT_EQ(horizontal(projection, 0, true, true), 2u);
}

TEST(Motion, WordsTakeApostrophesAndAGraphemeWhereThereIsNone) {
    const Projection projection = project("I don't know ; x\n");
    // The range is half open: "don't" covers 2 to 7, its apostrophe included. The semicolon at 13
    // belongs to no word and is taken alone.
    EXPECT_EQ(word_at(projection, 4), (std::pair<std::size_t, std::size_t>(2, 7)));
    EXPECT_EQ(word_at(projection, 13), (std::pair<std::size_t, std::size_t>(13, 14)));
    EXPECT_TRUE(is_word(U'\u2019'));
    EXPECT_FALSE(is_word(U'-'));
    EXPECT_EQ(boundary("don't stop", Shown{0}, true, true), Shown{5});
    EXPECT_EQ(boundary("don't stop", Shown{10}, false, true), Shown{6});
}

TEST(Motion, DocumentEdgesAndSelectionEndsStayInsideTheBody) {
    const std::string text = "\\documentclass{article}\n\\begin{document}\nHello\n\\end{document}\n";
    const Projection projection = project(text);
    const std::size_t hello = text.find("Hello");
    const std::size_t end = text.find("\\end{document}");
    EXPECT_EQ(document_edge(projection, false), hello);
    EXPECT_EQ(document_edge(projection, true), hello + 5);
    // The offset asked for lies past the line break after Hello, and is brought back to the end of
    // the last shown text. An offset inside the body comes back unchanged.
    EXPECT_EQ(selection_end(projection, end), hello + 5);
    EXPECT_EQ(selection_end(projection, hello + 2), hello + 2);
}

TEST(Motion, UpAndDownKeepTheColumnAndEndAtTheLeafsEdges) {
    const Projection projection = project("aaaaabbbbbcc\n");
    Lines lines;
    const LeafKey leaf = leaf_at(projection, 0);
    lines.add(leaf, 12, 5);

    // Offset 1 is at x 10 of the first line, and the same x one line down is 5 + 1 = 6.
    const auto down = vertical(projection, lines, 1, true, {}, true);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->caret.offset, 6u);
    EXPECT_EQ(down->goal_x, 10);

    // A column kept from before wins over the caret's own, and comes back unchanged.
    const auto kept = vertical(projection, lines, 6, true, Goal::column(40), true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->caret.offset, 12u);
    EXPECT_EQ(kept->goal_x, 40);

    // With no leaf beyond, down from the last line goes to the leaf's end, and up from the first
    // line to its start.
    const auto last = vertical(projection, lines, 11, true, {}, true);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->caret, (Caret{12, true}));
    const auto first = vertical(projection, lines, 2, true, {}, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->caret, (Caret{0, true}));

    // With nothing laid out there is no result at all, as opposed to a caret that stays in place.
    EXPECT_FALSE(vertical(projection, Lines(), 1, true, {}, true));
}

TEST(Motion, DownFromTheLastLineStaysInsideTheMarkupThatEndsTheLeaf) {
    const std::string text = "\\textbf{ab} cd \\emph{ef}\n";
    const Projection projection = project(text);
    Lines lines;
    // Eight is the length of the shown text, "ab cd ef", without commands and braces.
    lines.add(leaf_at(projection, 0), 8, 20);
    const std::size_t cd = text.find("cd");
    const auto down = vertical(projection, lines, cd, true, {}, true);
    ASSERT_TRUE(down);
    // Before the closing brace, so that what is typed there is still emphasised.
    EXPECT_EQ(down->caret, (Caret{text.rfind('}'), true}));
}

TEST(Motion, DownPassesPicturesAndLandsInTheLeafAfter) {
    const std::string text = "Ab\n\\[ x \\]\nCd\n";
    const Projection projection = project(text);
    Lines lines;
    // Only the two paragraphs are registered. The formula between them has no leaf in the
    // geometry, so the move has to pass it to find the next line.
    lines.add(leaf_at(projection, 0), 2, 10);
    const std::size_t after = text.find("Cd");
    lines.add(leaf_at(projection, after), 2, 10);
    const auto down = vertical(projection, lines, 1, true, {}, true);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->caret.offset, after + 1);
}

TEST(Motion, UpAndDownInATableGoToTheCellAboveOrBelow) {
    // Cells laid out 100 px apart in rows, one row under the other; the second cell of the first row wraps
    // onto two lines, which makes its row 40 px high.
    const std::string text = "\\documentclass{article}\r\n\\begin{document}\r\n\\begin{tabular}{lll}\r\n"
                             "alpha & betabetabeta & gamma \\\\\r\n"
                             "delta & epsilon & zeta \\\\\r\n"
                             "\\multicolumn{2}{l}{wide} & iota\r\n"
                             "\\end{tabular}\r\n\r\nAfter.\r\n\\end{document}\r\n";
    const Projection projection = project(text);
    const auto at = [&](std::string_view word) { return text.find(word); };
    Lines lines;
    // Takes the cell's length from its word, so each word must occur first in the text at its own
    // cell. The width is in characters: 9 fill 90 of the 100 px between columns.
    const auto cell = [&](std::string_view word, std::uint32_t width, float left, float top) {
        lines.place(leaf_at(projection, at(word)), static_cast<std::uint32_t>(word.size()), width, left, top);
    };
    cell("alpha", 9, 0, 0);
    cell("betabetabeta", 9, 100, 0);
    cell("gamma", 9, 200, 0);
    cell("delta", 9, 0, 40);
    cell("epsilon", 9, 100, 40);
    cell("zeta", 9, 200, 40);
    // Nineteen characters, 190 px, reach across the first two columns, so this one leaf lies below
    // both delta and epsilon.
    cell("wide", 19, 0, 60);
    cell("iota", 9, 200, 60);
    lines.place(leaf_at(projection, at("After.")), 6, 20, 0, 90);

    struct Case {
        std::string_view name;
        std::size_t from;
        bool down;
        std::size_t to;
    };
    // From epsilon + 2 the caret is at x 120; above it is the second line of the wrapped cell,
    // which starts at its character 9, so it lands on 9 + 2 = 11. From epsilon + 3, x 130 is past
    // the four letters of the spanning cell and ends at 4. The first row's way up subtracts 2 for
    // the two bytes of a CRLF line break.
    const Case cases[] = {
        {"the end of a cell of the first row", at("alpha") + 5, true, at("delta") + 5},
        {"the start of a cell", at("gamma"), true, at("zeta")},
        {"the middle of a cell", at("epsilon") + 2, false, at("betabetabeta") + 11},
        {"the first line of a cell that wraps", at("betabetabeta") + 2, true, at("betabetabeta") + 11},
        {"the second line of a cell that wraps", at("betabetabeta") + 10, true, at("epsilon") + 1},
        {"the end of the last cell of a row", at("gamma") + 5, true, at("zeta") + 4},
        {"a cell over a spanning one", at("epsilon") + 3, true, at("wide") + 4},
        {"a spanning cell", at("wide") + 1, false, at("delta") + 1},
        {"the last row", at("iota") + 3, true, at("After.") + 6},
        // Up from the first row goes before the table, as it does from its first cell.
        {"the first row", at("betabetabeta") + 3, false, at("\\begin{tabular}") - 2},
        {"the paragraph after the table", at("After.") + 3, false, at("wide") + 3},
    };
    for (const auto& [name, from, down, to] : cases) {
        SCOPED_TRACE(name);
        // No goal is passed, so each case starts from the caret's own x and does not depend on the
        // one before.
        const auto moved = vertical(projection, lines, from, true, {}, down);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->caret.offset, to);
    }
}

TEST(Motion, HitsFindCaretsAndTheGapBelowAParagraph) {
    const std::string text = "Ab\n\n\nCd\n";
    const Projection projection = project(text);
    EXPECT_FALSE(hit(projection, Lines(), {0, 0}));

    // The boxes span 0 to 20 and 30 to 50, so y 24 is 4 px from the first and 6 px from the
    // second. The two blank lines in the text give the gap its offset, 3.
    Lines lines;
    lines.add(leaf_at(projection, 0), 2, 10);
    const std::size_t next = text.find("Cd");
    lines.add(leaf_at(projection, next), 2, 10);
    EXPECT_EQ(hit(projection, lines, {10, 5}), HitPlace(Caret{1, true}));
    // Below the first paragraph's box, but nearer to it than to the next.
    EXPECT_EQ(hit(projection, lines, {10, 24}), HitPlace(GapPlace{3}));
}

TEST(Motion, LineEdgesAreThoseOfTheVisualLine) {
    const Projection projection = project("aaaaabbbbbcc\n");
    Lines lines;
    lines.add(leaf_at(projection, 0), 12, 5);
    // Offset 7 is on the second line, which runs from 5 to 10. Offset 10 also begins the third
    // line, so the end has to come from the line the caret is on.
    EXPECT_EQ(line_edge(projection, lines, 7, true, false)->offset, 5u);
    EXPECT_EQ(line_edge(projection, lines, 7, true, true)->offset, 10u);

    // Home goes to where the line's text begins, its right edge in right-to-left text, as in the source
    // editor; End to where it ends.
    Lines right_to_left;
    right_to_left.add(leaf_at(projection, 0), 12, 5, true);
    EXPECT_EQ(line_edge(projection, right_to_left, 7, true, false)->offset, 5u);
    EXPECT_EQ(line_edge(projection, right_to_left, 7, true, true)->offset, 10u);
}

}  // namespace
}  // namespace quorbin::application::visual::motion
