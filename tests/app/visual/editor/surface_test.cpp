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
