/*
 * Checks which scroll events a ScrollableMask consumes and how far it moves the content, and that
 * horizontal_scroll_area clips its content to rounded corners.
 */
#include "tamsi/base/scroll/scrollable_mask.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

using ScrollableMaskTest = test::UiTest;

TEST_F(ScrollableMaskTest, EachModeTakesOnlyTheEventsItHasAUseFor) {
    using enum Axis;
    struct Case {
        Axis axis;
        bool wheel_mode;
        ScrollDelta delta;
        Point moved;
        bool consumed;
    };
    // A line is 20 high, so three lines move 60. Equal parts, as in -9 and -9, go to the vertical
    // mask and not to the horizontal one. At the start there is nothing to scroll back to: a
    // sideways 9 is consumed all the same, a vertical 9 is not. In wheel mode plain vertical lines
    // turn sideways, but not lines with a sideways part, nor pixels.
    const Case cases[] = {
        {Horizontal, false, ScrollDelta::lines(0, -3), {}, false},
        {Horizontal, false, ScrollDelta::lines(-3, 0), {-60, 0}, true},
        {Horizontal, false, ScrollDelta::pixels(-9, -9), {}, false},
        {Horizontal, false, ScrollDelta::pixels(-9, -5), {-9, 0}, true},
        {Horizontal, false, ScrollDelta::pixels(9, 0), {}, true},
        {Vertical, false, ScrollDelta::pixels(-9, -9), {0, -9}, true},
        {Vertical, false, ScrollDelta::pixels(0, 9), {}, false},
        {Horizontal, true, ScrollDelta::lines(0, -3), {-60, 0}, true},
        {Horizontal, true, ScrollDelta::lines(0, 3), {}, false},
        {Horizontal, true, ScrollDelta::lines(-1, -3), {}, false},
        {Horizontal, true, ScrollDelta::pixels(0, -9), {}, false},
    };
    for (int row = 0; const Case& c : cases) {
        SCOPED_TRACE(row++);
        // A new handle starts each row at offset zero. The view's copy shares the offset that is
        // read below.
        const ScrollHandle handle;
        show([=](Context&) -> Element {
            return div()
                .line_height(20_px)
                .child(div().size_full().overflow_hidden().track_scroll(handle).child(div().size(2000_px)))
                .child(ScrollableMask(c.axis, handle).wheel_to_horizontal(c.wheel_mode));
        });
        EXPECT_EQ(send(ScrollWheelEvent{{50, 50}, c.delta}), c.consumed);
        EXPECT_EQ(handle.offset(), c.moved);
    }
}

TEST_F(ScrollableMaskTest, ContentIsCoveredOutsideTheRoundedCornersOfItsFrame) {
    const ScrollHandle handle;
    show([=](Context&) -> Element {
        return div().child(horizontal_scroll_area("table", handle, Style().rounded_t(1_rem),
                                                  div().w(2000_px).h(100_px).bg(colors::red)));
    });
    for (const Point outside : {Point{2, 2}, {797, 2}})
        EXPECT_EQ(color_at(outside), 0xffffffU);
    // With a radius of 16 the arc would cross the corner's diagonal near 4.7, between 2 and 7. The
    // last point shows that a lower corner stays square.
    for (const Point inside : {Point{7, 7}, {792, 7}, {1, 98}})
        EXPECT_EQ(color_at(inside), 0xff0000U);
}

}  // namespace
}  // namespace quorbin::tamsi::base
