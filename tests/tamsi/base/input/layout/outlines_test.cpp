/*
 * Checks where an outline's points land on device pixels and how they are kept within the width of
 * a mask, using points whose results can be worked out by hand.
 */
#include "tamsi/base/input/layout/outlines.h"

#include <gtest/gtest.h>

namespace quorbin::tamsi::base::input {
namespace {

TEST(FrameOutline, LandsOnDevicePixelsAndStaysInsideTheMask) {
    struct Case {
        float scale_factor;
        Point point;
        // At a scale of 2, x 10.3 is device position 20.6, which snaps to 21 and comes back as
        // 10.5.
        Point snapped;
        float width;
    };
    // One device pixel runs through the centre of one, two run between two.
    const Case cases[] = {
        {1, {10.2F, 4}, {10.5F, 4.5F}, 1},
        {2, {10.3F, 4.2F}, {10.5F, 4}, 1},
        {1.5F, {10, 4}, {15.5F / 1.5F, 6.5F / 1.5F}, 1 / 1.5F},
    };
    for (const Case& test : cases) {
        Point points[] = {test.point};
        EXPECT_FLOAT_EQ(snap_frame_outline(points, 1, test.scale_factor), test.width) << test.scale_factor;
        EXPECT_FLOAT_EQ(points[0].x, test.snapped.x) << test.scale_factor;
        EXPECT_FLOAT_EQ(points[0].y, test.snapped.y) << test.scale_factor;
    }

    // Half the line's width has to fit as well, so x is held between 0.5 and 99.5 while y stays.
    Point points[] = {{-3, 1}, {50, 2}, {120, 3}};
    clamp_frame_to_content_mask(points, {{0, 0}, {100, 10}}, 1);
    EXPECT_EQ(points[0], (Point{0.5F, 1}));
    EXPECT_EQ(points[1], (Point{50, 2}));
    EXPECT_EQ(points[2], (Point{99.5F, 3}));
    // A mask narrower than the line leaves no such range, and the three points end up sharing one
    // x.
    clamp_frame_to_content_mask(points, {{0, 0}, {0.5F, 10}}, 1);
    EXPECT_TRUE(points[0].x == points[1].x && points[1].x == points[2].x);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
