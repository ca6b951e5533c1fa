/*
 * Paints arcs into a window of 100 by 100 and reads back the colour at a few points, so that
 * angles, direction and inner radius are judged by the pixels they ink.
 */
#include "platform/element/canvas.h"
#include "tamsi/base/controls/arc.h"
#include "ui_testing/ui_test.h"

#include <numbers>

namespace quorbin::tamsi::base {
namespace {

using ArcTest = test::UiTest;

TEST_F(ArcTest, FillsItsSegmentClockwiseFromTheTop) {
    constexpr float quarter = std::numbers::pi_v<float> / 2;
    // The middle of each quarter of the ring, clockwise, and a point near the centre.
    constexpr Point probes[] = {{78, 22}, {78, 78}, {22, 78}, {22, 22}, {54, 44}};
    // Each character of inked answers for one probe, in order. The last probe is about 7 from the
    // centre, so it is inked only with an inner radius of 0. A full turn fills the whole ring,
    // while an end before the start draws nothing.
    struct Case {
        Arc arc;
        float inner_radius;
        std::string_view inked;
    };
    const Case cases[] = {
        {{0, quarter}, 30, "#...."},     {{0, quarter}, 0, "#...#"},  {{0, 3 * quarter}, 30, "###.."},
        {{0, 4 * quarter}, 30, "####."}, {{quarter, 0}, 30, "....."}, {{0, quarter, quarter}, 30, "....."},
    };
    for (const Case& c : cases) {
        auto paint = [c](Bounds bounds, Context& context) {
            c.arc.paint(colors::black, bounds, c.inner_radius, 50, context.scene());
        };
        show([paint](
                 Context&) { return div().size_full().bg(colors::white).child(canvas(paint).size_full()); },
             {100, 100});
        std::string inked;
        for (const Point probe : probes)
            inked += color_at(probe) == 0 ? '#' : '.';
        EXPECT_EQ(inked, c.inked);
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base
