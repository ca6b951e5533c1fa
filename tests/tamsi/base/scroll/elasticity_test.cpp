/*
 * Checks how scrolling stretches past an edge and springs back, first on the bare calculations
 * with given times and frame lengths, then on nested areas in a window. The window tests send
 * packets through swipe, which moves the clock on by 10 ms before each, so that step belongs to
 * every interval they measure. stretch() tells how far the page lies from where its scroll offset
 * puts it.
 */
#include "tamsi/base/scroll/scroll_bounce.h"
#include "tamsi/base/scroll/scrollable_mask.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

using namespace std::chrono_literals;
using enum TouchPhase;

TEST(Overscroll, TheBandGivesLessAndLessAndHandsBackWhatCrossesZero) {
    Overscroll band;
    const Instant time;
    band.packet(Started, time, 100, 400);
    EXPECT_NEAR(band.offset(), 7.26, 0.01);

    band.packet(Started, time, 0, 50);
    EXPECT_NEAR(band.offset(), 7.26, 0.01) << "a new gesture catches the band where it is";

    float applied = 0;
    // It takes -100 to undo the first pull, so of -120 the last -20 crosses zero and goes to the
    // callback. Returning it says that all of it was scrolled, and none is left to stretch the
    // other way.
    band.packet(Moved, time, -120, 400, [&](float delta) { return applied = delta; });
    EXPECT_NEAR(applied, -20, 0.01);
    EXPECT_EQ(band.offset(), 0);
}

TEST(Physics, AReleaseStaysWithinTheLimitAndNeverCrossesRest) {
    for (const float velocity : {10'000.0F, 0.0F, -10'000.0F}) {
        Physics band;
        band.begin(400);
        band.stretch(300);
        const float start = band.offset();
        band.let_go(velocity);
        float peak = start;
        for (int frame = 0; band.advance(1.0F / 120); ++frame) {
            // At 120 steps a second, 240 frames allow two seconds to come to rest. The offset has
            // to stay above zero for as long as advance reports motion.
            ASSERT_LT(frame, 240);
            ASSERT_GT(band.offset(), 0);
            peak = std::max(peak, band.offset());
        }
        // For a view of 400 the band stays within 36, even when it is let go at 10,000 outwards.
        // Without outward speed it never rises above where it was released.
        EXPECT_LE(peak, 36);
        EXPECT_EQ(peak > start, velocity > 0) << velocity;
    }
}

TEST(ScrollVelocity, OnlyRecentDeltasOfOneDirectionCount) {
    ScrollVelocity speed;
    Instant time;
    for (const float delta : {90, 90, 10, 10, 10})
        speed.sample(delta, time += 20ms);
    // The deltas of 10 came 20 ms apart, which is 500 a second. Had the two of 90 counted, it
    // would be 210 in 100 ms, or 2100.
    EXPECT_NEAR(speed.velocity(), 500, 0.1);
    speed.sample(-3, time);
    // A turn drops the earlier samples, and the single one left is spread over a sixtieth of a
    // second: -3 * 60 = -180.
    EXPECT_EQ(speed.velocity(), -180);
}

/// An elastic area 200 high, whose content has another at 50 that is 100 high. Both can scroll by 300.
class BounceTest : public test::UiTest {
protected:
    static constexpr Point over_outer{50, 10};
    static constexpr Point over_inner{50, 100};

    // The handles declared below are built before this body runs, so the view can use them
    // already.
    BounceTest() {
        show([this](Context&) -> Element {
            Element table = horizontal_scroll_area("table", sideways, Style(), div().w(2000_px).h(20_px));
            Element nested = area("inner", inner, 100, div().h(400_px));
            return div().child(area("outer", outer, 200,
                                    div()
                                        .id("page")
                                        .h(500_px)
                                        .child(div().h(30_px))
                                        .child(std::move(table))
                                        .child(std::move(nested))));
        });
    }

    static Element area(ElementId id, const ScrollHandle& handle, float height, Element content) {
        return ScrollBounce(
            id, handle, div().h(height).overflow_y_scroll().track_scroll(handle).child(std::move(content)));
    }

    void swipe(Point at, TouchPhase phase, float dy = 0, float dx = 0) {
        advance(10ms);
        send(ScrollWheelEvent{at, ScrollDelta::pixels(dx, dy), {}, phase, true});
    }

    float stretch() const { return bounds_of("page").top() - outer.offset().y; }

    ScrollHandle outer, inner, sideways;
};

TEST_F(BounceTest, APullStretchesAndSpringsBackWhereverTheGestureEnds) {
    // The second point lies below the area, which is 200 high, so the release has to be noticed
    // from outside it.
    for (const Point end : {over_outer, Point{50, 500}}) {
        swipe(over_outer, Started);
        swipe(over_outer, Moved, 200);
        // While the gesture lasts, time alone must not let the band spring back.
        advance(1s);
        EXPECT_NEAR(stretch(), 13.3, 0.6);
        swipe(end, Ended);
        advance(2s);
        EXPECT_EQ(stretch(), 0);
        EXPECT_FALSE(is_animating());
    }
}

TEST_F(BounceTest, MomentumBouncesOnceAtTheEdge) {
    swipe(over_outer, Started);
    swipe(over_outer, Moved, -280);
    swipe(over_outer, Ended);
    // Only 20 of the 300 are left, so this packet, sent after the end, runs 40 past the edge. The
    // hundred that follow span a second and must not start another bounce.
    swipe(over_outer, Moved, -60);
    advance(50ms);
    EXPECT_LT(stretch(), -10);
    for (int i = 0; i < 100; ++i)
        swipe(over_outer, Moved, -60);
    EXPECT_EQ(stretch(), 0);
}

TEST_F(BounceTest, WheelsAndReducedMotionNeverStretch) {
    send(ScrollWheelEvent{over_outer, ScrollDelta::lines(0, 5), {}, Started});
    EXPECT_EQ(stretch(), 0);
    app().set_reduce_motion(true);
    redraw();
    swipe(over_outer, Started);
    swipe(over_outer, Moved, -900);
    EXPECT_EQ(outer.offset().y, -300);
    EXPECT_EQ(stretch(), 0);
}

TEST_F(BounceTest, TheInnerAreaScrollsUntilItsEdgeAndThenYields) {
    // What the inner area cannot use of this event is not handed on. Only the next event, which
    // finds it at its edge, moves the outer one.
    scroll(over_inner, ScrollDelta::lines(0, -100));
    EXPECT_EQ(inner.offset().y, -300);
    EXPECT_EQ(outer.offset().y, 0);
    scroll(over_inner, ScrollDelta::lines(0, -1));
    EXPECT_LT(outer.offset().y, 0);
}

TEST_F(BounceTest, TheHolderKeepsAGestureForAQuarterOfASecond) {
    swipe(over_outer, Moved, -1);
    advance(230ms);
    // This packet comes 230 + 10 = 240 ms after the last and still goes to the outer area. The
    // next comes after 250 ms, when the hold has run out.
    swipe(over_inner, Moved, -1);
    EXPECT_EQ(outer.offset().y, -2);
    advance(240ms);
    swipe(over_inner, Moved, -1);
    EXPECT_EQ(outer.offset().y, -2);
    EXPECT_EQ(inner.offset().y, -1);
}

TEST_F(BounceTest, AHeldClaimThatIsNeverTakenDoesNotOutliveItsEvent) {
    swipe(over_outer, Moved, -1);
    // The outer area still holds the gesture but has no use for a sideways move, so the table
    // under this point gets it.
    swipe({50, 40}, Moved, 0, -30);
    EXPECT_EQ(sideways.offset().x, -30);

    advance(1s);
    swipe(over_outer, Started);
    swipe(over_outer, Moved, 200);
    EXPECT_GT(stretch(), 5);
}

TEST_F(BounceTest, AGestureInAnotherWindowLetsGoOfTheBand) {
    swipe(over_outer, Started);
    swipe(over_outer, Moved, 200);
    ASSERT_GT(stretch(), 5);

    const WindowHandle first = context().handle();
    const ScrollHandle other;
    // This opens a second window, which receives the packets from here on. The first is never sent
    // the end of its gesture, yet its band must come to rest.
    show([&](Context&) { return div().child(area("other", other, 200, div().h(500_px))); });
    swipe(over_outer, Moved, -10);
    EXPECT_EQ(other.offset().y, -10);
    advance(2s);
    use_window(first);
    EXPECT_EQ(stretch(), 0);
}

}  // namespace
}  // namespace quorbin::tamsi::base
