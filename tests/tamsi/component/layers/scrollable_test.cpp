/*
 * Scrolls a 1000 px child inside a box limited to 400 px and reads the offset from where the
 * child's leading edge ends up.
 */
#include "tamsi/component/scroll/scrollable.h"
#include "ui_testing/component_test.h"

namespace quorbin::tamsi {
namespace {

using ScrollableTest = test::ComponentTest;

TEST_F(ScrollableTest, ItsMaximumBoundsWhatShowsAndNotItsContent) {
    for (const auto axis : {Axis::Vertical, Axis::Horizontal}) {
        const bool vertical = axis == Axis::Vertical;
        show_in_root([=](Context&) {
            Div box = div().id("box").max_w(400_px).max_h(400_px).child(
                div().id("inside").w(vertical ? 100 : 1000).h(vertical ? 1000 : 100));
            return Scrollable(std::move(box), vertical ? ScrollbarAxis::Vertical : ScrollbarAxis::Horizontal)
                .bounce(false);
        });
        EXPECT_EQ(bounds_of("box").size, (Size{400, 400}));
        Point far;
        // The other axis stays zero, so the scroll is purely along the tested one. Asking for
        // -5000 stops at 400 - 1000 = -600, since bounce is off.
        far[axis] = -5000;
        scroll({50, 50}, ScrollDelta::pixels(far.x, far.y));
        EXPECT_EQ(bounds_of("inside").start(axis), -600);
    }
}

TEST_F(ScrollableTest, AMouseWheelMovesASidewaysAreaSideways) {
    show_in_root([](Context&) {
        Div box = div().id("box").max_w(400_px).child(div().id("inside").w(1000).h(100));
        return Scrollable(std::move(box), ScrollbarAxis::Horizontal).bounce(false);
    });
    scroll({50, 50}, ScrollDelta::lines(0, -3));
    const float moved = bounds_of("inside").left();
    EXPECT_LT(moved, 0);
    scroll({50, 50}, ScrollDelta::lines(0, -1000));
    EXPECT_EQ(bounds_of("inside").left(), -600);
    // Scrolling back three lines undoes exactly what three lines did at first, so the check needs
    // no line height: if moved were -60, the child would stand at -540.
    scroll({50, 50}, ScrollDelta::lines(0, 3));
    EXPECT_EQ(bounds_of("inside").left(), -600 - moved);
}

}  // namespace
}  // namespace quorbin::tamsi
