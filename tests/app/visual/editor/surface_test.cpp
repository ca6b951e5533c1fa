#include "app/visual/editor/surface.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::surface {
namespace {

/// One leaf of `width` characters a line, 10 px a character, 20 px a line.
class Wrapped final : public motion::Geometry {
public:
    explicit Wrapped(std::uint32_t width) : width_(width) {}

    std::optional<float> line_height(latex::projection::LeafKey) const override { return 20; }
    std::optional<Point> point(latex::projection::LeafKey, latex::projection::Shown shown,
                               bool after) const override {
        std::uint32_t line = shown.value() / width_;
        std::uint32_t column = shown.value() % width_;
        if (!after && column == 0 && line > 0) {
            --line;
            column = width_;
        }
        return Point{10.0f * static_cast<float>(column), 20.0f * static_cast<float>(line)};
    }
    std::optional<Bounds> bounds(latex::projection::LeafKey) const override {
        return Bounds{{0, 0}, {100, 100}};
    }
    std::optional<latex::projection::LeafKey> nearest(Point) const override { return 1; }
    std::optional<std::pair<latex::projection::Shown, bool>> caret_at(latex::projection::LeafKey,
                                                                      Point) const override {
        return std::pair(latex::projection::Shown{}, true);
    }
    std::optional<motion::LineEnds> line_ends(latex::projection::LeafKey, Point) const override {
        return std::nullopt;
    }
    bool empty() const override { return false; }

private:
    std::uint32_t width_;
};

TEST(Surface, AnUnderlineHasOneShapePerVisualLine) {
    const Hsla red{0, 1, 0.5f, 1};
    const std::string text = "abcdefghijklmn";
    const Wrapped geometry(5);
    // From the middle of the first line to the middle of the third, and one range within a line.
    const tamsi::base::text::ColorRanges ranges{{{2, 12}, red}, {{6, 8}, red}};
    const auto shapes = underlines_of(geometry, 1, text, ranges, 20, 16);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].bounds, (Bounds{{20, 18}, {30, 1.5f}}));
    EXPECT_EQ(shapes[1].bounds, (Bounds{{0, 38}, {50, 1.5f}}));
    EXPECT_EQ(shapes[2].bounds, (Bounds{{0, 58}, {20, 1.5f}}));
    EXPECT_EQ(shapes[3].bounds, (Bounds{{10, 38}, {20, 1.5f}}));

    // Empty, reversed, past the text or inside a character: nothing.
    const std::string accented = "caf\xC3\xA9";
    const tamsi::base::text::ColorRanges bad{{{3, 3}, red}, {{4, 2}, red}, {{2, 40}, red}, {{0, 4}, red}};
    EXPECT_TRUE(underlines_of(geometry, 1, accented, bad, 20, 16).empty());
}

/// Leaf 1: forty lines of five boxes, 10 px wide and 20 px high, one byte each, under an empty caret line
/// that gives the line height.
editor::Frame forty_lines_of_boxes() {
    using tamsi::base::text::LeafPiece;
    std::vector<LeafPiece> pieces{
        {LeafPiece::Kind::Empty, Range::at(0), {{0, 0}, {0, 20}}, {{0, 0}, {50, 20}}}};
    for (std::size_t at = 0; at < 200; ++at) {
        const Bounds line{{0, 20.0f * static_cast<float>(at / 5)}, {50, 20}};
        const Bounds box{{10.0f * static_cast<float>(at % 5), line.top()}, {10, 20}};
        pieces.push_back({LeafPiece::Kind::Box, Range::sized(at, 1), box, line});
    }
    std::unordered_map<latex::projection::LeafKey, tamsi::base::text::LeafGeometry> leaves;
    leaves[1].pieces = tamsi::base::text::LeafPieces(std::move(pieces));
    return editor::Frame(std::move(leaves));
}

/// Bands at the top, inside, at line edges, past the leaf and around underlines' own edges.
constexpr std::pair<float, float> bands[] = {{0, 100},   {395, 405},     {400, 420}, {419, 421},
                                             {790, 800}, {1000, 1100},   {-50, -10}, {-200, 2000},
                                             {18, 19},   {39.6f, 39.6f}, {600, 620}};

TEST(Surface, UnderlinesInABandAreThoseOfTheWholeLeafThatMeetIt) {
    const editor::Frame geometry = forty_lines_of_boxes();
    const std::string text(200, 'a');
    const Hsla red{0, 1, 0.5f, 1};
    tamsi::base::text::ColorRanges ranges;
    for (std::size_t at = 0; at + 2 <= 200; at += 3)
        ranges.push_back({Range::sized(at, 2), red});
    // Over a line's end, and over many lines.
    ranges.push_back({{4, 7}, red});
    ranges.push_back({{98, 163}, red});

    const auto* laid_out = geometry.find(1);
    const auto whole =
        underlines_of(geometry, 1, text, ranges, laid_out->line_height(), laid_out->caret_height());
    for (const auto& [top, bottom] : bands) {
        std::vector<Bounds> expected;
        for (const Underline& underline : whole) {
            if (underline.bounds.bottom() >= top && underline.bounds.top() <= bottom)
                expected.push_back(underline.bounds);
        }
        std::vector<Bounds> shown;
        for (const Underline& underline : underlines_between(geometry, 1, text, ranges, top, bottom))
            shown.push_back(underline.bounds);
        EXPECT_EQ(shown, expected) << top << " to " << bottom;
    }
}

TEST(Surface, UnderlinesOfACellStayInWhatItsTableShows) {
    editor::Frame whole = forty_lines_of_boxes();
    std::unordered_map<latex::projection::LeafKey, tamsi::base::text::LeafGeometry> leaves;
    leaves[1] = *whole.find(1);
    // The table scrolled sideways: of each line of boxes, 0 to 50, the frame shows 15 to 35.
    leaves[1].cell = Bounds::from_edges(0, 0, 50, 800);
    leaves[1].cell_mask = Bounds::from_edges(15, 0, 35, 800);
    const editor::Frame geometry(std::move(leaves));
    const std::string text(200, 'a');
    const Hsla red{0, 1, 0.5f, 1};
    // Out of view, across its left edge, within it, across its right edge.
    const tamsi::base::text::ColorRanges ranges{{{0, 1}, red}, {{0, 2}, red}, {{2, 3}, red}, {{3, 5}, red}};
    std::vector<std::pair<float, float>> spans;
    for (const Underline& underline : underlines_between(geometry, 1, text, ranges, 0, 20))
        spans.emplace_back(underline.bounds.left(), underline.bounds.right());
    const std::vector<std::pair<float, float>> expected{{15, 20}, {20, 30}, {30, 35}};
    EXPECT_EQ(spans, expected);
}

// What a band shows of the hits is what the whole leaf's hits give there, though a hit far from it is not
// placed at all.
TEST(Surface, FoundBoxesInABandAreThoseOfTheWholeLeafThatMeetIt) {
    const editor::Frame geometry = forty_lines_of_boxes();
    const Hsla red{0, 1, 0.5f, 1};
    tamsi::base::text::ColorRanges hits;
    for (std::size_t at = 0; at + 2 <= 200; at += 7)
        hits.push_back({Range::sized(at, 2), red});
    // Over many lines, and empty ones at line ends.
    hits.push_back({{98, 163}, red});
    hits.push_back({Range::at(45), red});
    hits.push_back({Range::at(120), red});
    const LeafColorRanges found{{1, hits}, {2, hits}};
    const auto shown_of = [](const std::vector<FoundBox>& boxes, float top, float bottom) {
        std::vector<Bounds> shown;
        for (const FoundBox& box : boxes) {
            if (box.bounds.bottom() >= top && box.bounds.top() <= bottom)
                shown.push_back(box.bounds);
        }
        return shown;
    };
    const auto whole = found_boxes(geometry, found, -1e6f, 1e6f, true);
    ASSERT_FALSE(whole.empty());
    for (const auto& [top, bottom] : bands) {
        EXPECT_EQ(shown_of(found_boxes(geometry, found, top, bottom, true), top, bottom),
                  shown_of(whole, top, bottom))
            << top << " to " << bottom;
        // Boxes have nothing behind them.
        EXPECT_TRUE(found_boxes(geometry, found, top, bottom, false).empty());
    }
}

TEST(Surface, AWaveAlternatesEveryTwoPixelsAndEndsPartWay) {
    const auto points = wave_points(10, 15, 20);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], (Point{10, 21}));
    EXPECT_EQ(points[1], (Point{12, 21 - 1.25f}));
    EXPECT_EQ(points[2], (Point{14, 21 + 1.25f}));
    // Half of the step towards the next upper turn.
    EXPECT_EQ(points[3].x, 15);
    EXPECT_FLOAT_EQ(points[3].y, 21);
}

}  // namespace
}  // namespace quorbin::application::visual::surface
