/*
 * Presses near the window's edges and compares the resize edge recorded by the test window, first
 * with the default decorations and then with client-drawn ones.
 */
#include "tamsi/component/window/window_border.h"
#include "ui_testing/component_test.h"

namespace quorbin::tamsi {
namespace {

using WindowBorderTest = test::ComponentTest;
using enum ResizeEdge;

TEST_F(WindowBorderTest, ResizesFromTheUntiledEdgesOfAFrameOfOurOwn) {
    show_in_root([](Context&) { return div().id("page").size_full(); });
    click({2, 300});
    EXPECT_EQ(window().resizing, std::nullopt);
    EXPECT_EQ(bounds_of("page"), (Bounds{{0, 0}, {800, 600}}));

    window().decorated_by = Decorations::Client;
    window().tiled.right = true;
    redraw();
    // The frame takes 1 px on three sides and none on the tiled right: 800 - 1 = 799 wide, 600 - 2
    // = 598 high.
    EXPECT_EQ(bounds_of("page"), (Bounds{{1, 1}, {799, 598}}));
    // The left grip ends between x = 4 and 5, and beside the tiled right edge a top corner counts
    // as Top. The top-left press comes last because the cursor check below reads the state it
    // leaves.
    const std::pair<Point, std::optional<ResizeEdge>> presses[] = {
        {{4, 300}, Left}, {{5, 300}, {}},         {{798, 300}, {}},
        {{798, 2}, Top},  {{2, 598}, BottomLeft}, {{2, 2}, TopLeft},
    };
    for (const auto& [position, edge] : presses) {
        window().resizing.reset();
        click(position);
        EXPECT_EQ(window().resizing, edge) << testing::PrintToString(position);
    }
    EXPECT_EQ(window().cursor, CursorStyle::ResizeUpLeftDownRight);
}

}  // namespace
}  // namespace quorbin::tamsi
