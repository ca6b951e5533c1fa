/*
 * Checks the scrollbar by the pixels it paints and by what it does to a fake scroll source, then
 * the fade and the auto-scroll loop on their own, and last a bar beside a list. A test moves the
 * source or the pointer, steps the clock and looks for ink in a window of 200 by 100. With the
 * default content the thumb is 40 long and starts between 4 and 56, so dragging it over those 52
 * pixels scrolls through the whole range of 99,900.
 */
#include "platform/element/list.h"
#include "platform/entity/global.h"
#include "tamsi/base/scroll/auto_scroll.h"
#include "tamsi/base/scroll/scrollbar.h"
#include "tamsi/base/scroll/scrollbar_motion.h"
#include "tamsi/base/theme.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// A colour between these two is a thumb in the middle of a fade and counts as neither.
constexpr std::uint32_t ink = 0x000000;
constexpr std::uint32_t paper = 0xffffff;

struct Source : ScrollbarHandle {
    Bounds viewport_bounds() const override { return {{}, {200, 100}}; }
    Size content_size() const override { return content; }
    Point offset() const override { return position; }
    void set_offset(Point offset) override { position = offset; }
    void start_drag() override { ++drags; }
    void end_drag() override { --drags; }

    // As wide as the viewport, so only the vertical direction can scroll, by 100,000 - 100 =
    // 99,900.
    Size content{200, 100'000};
    Point position;
    // Starts less ends: 1 while a drag lasts, and below zero if an end were reported twice.
    int drags = 0;
};

class ScrollbarTest : public test::UiTest {
protected:
    void show_bar(ScrollbarVisibility mode, ScrollbarCorner corner = ScrollbarCorner::BottomRight) {
        set_global(Theme{.scrollbar_thumb = {.background = colors::black},
                         .scrollbar_show_mode = mode,
                         .scrollbar_fade_in = 300ms,
                         .scrollbar_fade_out = 500ms,
                         .scrollbar_thumb_resize = 300ms});
        // The view is drawn again after this call has returned, so it holds the corner by value.
        // The other state is read through the fixture, where a test can change it between frames.
        show(
            [=, this](Context&) -> Element {
                ++renders;
                return div()
                    .size_full()
                    .bg(colors::white)
                    .on_any_mouse_down([this] { ++presses_on_content; })
                    .when(bar_drawn, [&](Div& box) { box.child(Scrollbar(source).corner(corner)); });
            },
            {200, 100});
    }

    /// How many pixels of a row or a column are inked before the first that is, and how many are.
    std::pair<int, int> ink_along(Axis axis, Point start) const {
        // The run stops at the first pixel after the ink that is not fully inked, so {30, 40}
        // means that the thumb covers pixels 30 to 69.
        std::pair<int, int> run;
        for (Point at = start; source->viewport_bounds().contains(at); at[axis] += 1) {
            if (color_at(at) == ink)
                ++run.second;
            else if (run.second > 0)
                break;
            else
                ++run.first;
        }
        return run;
    }

    void scroll_to(float y) {
        source->position.y = y;
        redraw();
    }

    std::shared_ptr<Source> source = std::make_shared<Source>();
    int presses_on_content = 0;
    bool bar_drawn = true;
    int renders = 0;
};

TEST_F(ScrollbarTest, TheThumbShowsThePositionAndThickensUnderThePointer) {
    source->position.y = -49'950;
    show_bar(ScrollbarVisibility::AlwaysShown);
    // Half of the range is scrolled, so the thumb has gone half of its way: 4 + 52 / 2 = 30.
    EXPECT_EQ(ink_along(Axis::Vertical, {193, 0}), std::pair(30, 40));
    EXPECT_EQ(ink_along(Axis::Horizontal, {180, 50}), std::pair(10, 6));

    // This is left of the ink, which begins at 190, but still on the bar. The thumb grows to the
    // left, from 6 to 8, and keeps its right edge at 196.
    move_mouse({186, 50});
    advance(300ms);
    EXPECT_EQ(ink_along(Axis::Horizontal, {180, 50}), std::pair(8, 8));
    EXPECT_FALSE(is_animating());
    EXPECT_EQ(Scrollbar::full_width({.track_style = {.width = 10}}), 12);
}

TEST_F(ScrollbarTest, TheHorizontalBarLeavesTheCornerToAVerticalOneIfThereIsOne) {
    source->content = {400, 1000};
    show_bar(ScrollbarVisibility::AlwaysShown, ScrollbarCorner::BottomLeft);
    // Half of the width is visible. The vertical bar takes 16 at the left and leaves 184, half of
    // which less 4 at each end is 84, starting at 16 + 4 = 20. Once that bar has gone, it is 200 /
    // 2 - 8 = 92, starting at 4.
    EXPECT_EQ(ink_along(Axis::Horizontal, {0, 93}), std::pair(20, 84));
    EXPECT_EQ(color_at({7, 20}), ink);

    source->content.height = 100;
    redraw();
    EXPECT_EQ(ink_along(Axis::Horizontal, {0, 93}), std::pair(4, 92));
    EXPECT_EQ(color_at({7, 20}), paper);
}

TEST_F(ScrollbarTest, ATrackPressCentresTheThumbAndAThumbPressDragsIt) {
    show_bar(ScrollbarVisibility::AlwaysShown);
    // The press puts the middle of the thumb at 50, which is half way. The move to 90 changes
    // nothing, since a press on the track starts no drag.
    drag({193, 50}, {193, 90});
    EXPECT_EQ(source->position.y, -49'950);

    // The thumb covers 30 to 69, so this grips it away from its middle, and it must not jump.
    mouse_down({193, 35});
    EXPECT_EQ(source->position.y, -49'950);
    EXPECT_EQ(source->drags, 1);
    // Moving by 35 to 48 is 13, a quarter of 52, which adds 24,975. The drag goes on although the
    // pointer has left the bar sideways.
    move_mouse({20, 48});
    EXPECT_EQ(source->position.y, -74'925);
    // The release counts as a last move, and its position is held to the end of the range.
    mouse_up({20, 500});
    EXPECT_EQ(source->position.y, -99'900);
    EXPECT_EQ(source->drags, 0);
    EXPECT_EQ(presses_on_content, 0);
}

TEST_F(ScrollbarTest, ABurstOfDragMovesIsDrawnOnceAtItsEnd) {
    // The thumb would otherwise thicken under the pointer over several frames, which would spoil
    // the count.
    app().set_reduce_motion(true);
    show_bar(ScrollbarVisibility::AlwaysShown);
    mouse_down({193, 10});
    const auto frame = context().frame_number();
    for (float y = 11; y <= 36; ++y)
        move_mouse({193, y});
    EXPECT_EQ(context().frame_number(), frame);
    advance(9ms);
    EXPECT_EQ(context().frame_number(), frame + 1);
    // The one frame shows the last of the moves: 36 - 10 = 26 further down, from 4 to 30.
    EXPECT_EQ(ink_along(Axis::Vertical, {193, 0}).first, 30);
}

TEST_F(ScrollbarTest, AFingerDragsTheThumbUntilItIsCancelled) {
    show_bar(ScrollbarVisibility::AlwaysShown);
    EXPECT_FALSE(send(TouchDragEvent{{100, 10}, {100, 10}, TouchPhase::Started}));
    // A finger is given more room than the ink, which begins only at 190.
    EXPECT_TRUE(send(TouchDragEvent{{182, 10}, {182, 10}, TouchPhase::Started}));
    send(TouchDragEvent{{182, 10}, {182, 36}, TouchPhase::Moved});
    // A cancelled drag stays where the last move left it and ignores the position that it comes
    // with.
    send(TouchDragEvent{{182, 10}, {182, 90}, TouchPhase::Cancelled});
    EXPECT_EQ(source->position.y, -49'950);
    EXPECT_EQ(source->drags, 0);
}

TEST_F(ScrollbarTest, ADragEndsWhenTheContentShrinksToFitOrTheBarIsNoLongerDrawn) {
    show_bar(ScrollbarVisibility::AlwaysShown);
    mouse_down({193, 10});
    source->content.height = 100;
    // The redraw alone has to end the drag, while the button is still down.
    redraw();
    EXPECT_EQ(source->drags, 0);
    mouse_up({193, 10});

    // As when what it scrolls is hidden while the thumb is held: the release goes elsewhere.
    source->content.height = 100'000;
    redraw();
    mouse_down({193, 10});
    ASSERT_EQ(source->drags, 1);
    bar_drawn = false;
    redraw();
    EXPECT_EQ(source->drags, 0);
    // The drag is over already, and a second end would take the count to -1.
    mouse_up({193, 10});
    EXPECT_EQ(source->drags, 0);
}

TEST_F(ScrollbarTest, AnAutoHidingBarShowsOnlyAfterScrolling) {
    show_bar(ScrollbarVisibility::AutoHide);
    // As long as the bar is hidden, a press where it would be goes to the content.
    click({193, 20});
    advance(1s);
    EXPECT_EQ(presses_on_content, 1);
    EXPECT_EQ(color_at({193, 20}), paper);
    move_mouse({50, 50});

    scroll_to(-1);
    advance(1s);
    // This starts the wait of two seconds again. The bar is still up 1,990 ms later and has gone
    // after 2,000 ms of waiting and 500 ms of fading.
    scroll_to(-2);
    advance(1990ms);
    EXPECT_EQ(color_at({193, 20}), ink);
    // Waiting to hide must not keep frames coming.
    EXPECT_FALSE(is_animating());
    advance(510ms);
    EXPECT_EQ(color_at({193, 20}), paper);
    EXPECT_FALSE(is_animating());
}

TEST_F(ScrollbarTest, AFadeRepaintsTheBarAloneAndRendersNothingElse) {
    show_bar(ScrollbarVisibility::AutoHide);
    move_mouse({50, 50});
    scroll_to(-50'000);

    // The frames of each fade, as the bar looks in each and what they drew.
    struct Fade {
        int renders = 0;
        std::size_t frames = 0;
        std::vector<std::uint32_t> looks;
        bool damaged_outside_the_bar = false;
    };
    const auto follow = [&](Duration length) {
        Fade fade;
        const int renders_before = renders;
        const std::size_t frames_before = window().frames_presented;
        for (Duration passed{}; passed < length; passed += HeadlessHost::frame_interval) {
            const std::size_t frames = window().frames_presented;
            advance(HeadlessHost::frame_interval);
            // A step that presented no frame has no look or damage of its own, and last_damage
            // would count the frame before it twice.
            if (window().frames_presented == frames)
                continue;
            fade.looks.push_back(color_at({193, 50}));
            // The ink stays right of 188, so damage that begins left of 180 would mean that the
            // content was painted again.
            for (const PixelRect rect : window().last_damage)
                fade.damaged_outside_the_bar |= rect.left < 180;
        }
        fade.renders = renders - renders_before;
        fade.frames = window().frames_presented - frames_before;
        return fade;
    };
    const auto grey = [](std::uint32_t color) { return color != ink && color != paper; };

    const Fade in = follow(400ms);
    // 15 frames in 300 ms and 25 in 500 ms, as below, both ask for 50 a second.
    EXPECT_GE(in.frames, 15U);
    // The first frame of a fade paints nothing yet, so its second paints more and is drawn whole.
    EXPECT_LE(in.renders, 1);
    EXPECT_FALSE(in.damaged_outside_the_bar);
    EXPECT_TRUE(std::ranges::any_of(in.looks, grey));
    EXPECT_EQ(in.looks.back(), ink);
    EXPECT_FALSE(is_animating());

    // This ends about 1,900 ms after the scroll, shortly before the wait is over, so the next call
    // sees the whole fade from 2,000 to 2,500 ms.
    advance(1500ms);
    const Fade out = follow(700ms);
    EXPECT_GE(out.frames, 25U);
    // The frame that begins to hide it is drawn whole, and so is the end, which paints nothing.
    EXPECT_LE(out.renders, 2);
    EXPECT_FALSE(out.damaged_outside_the_bar);
    EXPECT_TRUE(std::ranges::any_of(out.looks, grey));
    EXPECT_EQ(out.looks.back(), paper);
    EXPECT_FALSE(is_animating());
}

TEST_F(ScrollbarTest, HoveringRevealsTheBarUntilThePointerLeavesTheWindow) {
    show_bar(ScrollbarVisibility::RevealOnHover);
    // The pointer rests on the bar but below the thumb, which ends at 44.
    move_mouse({199, 80});
    advance(10s);
    EXPECT_EQ(color_at({193, 20}), ink);
    send(MouseExitEvent{{199, 80}});
    advance(2500ms);
    EXPECT_EQ(color_at({193, 20}), paper);
}

TEST(VisibilityAnimation, AnInterruptedFadeReturnsInItsShareOfTheTime) {
    VisibilityAnimation fade;
    Instant time;
    fade.head_for({.visible = true}, time);
    fade.head_for({.visible = false, .duration = 500ms}, time);
    // The fade out follows the cube of its time: 421.716 / 500 is about 0.8434, whose cube is 0.6,
    // and that leaves 0.4.
    time += 421'716us;
    EXPECT_NEAR(fade.sample(time).opacity, 0.4, 1e-3);

    // Only 0.6 of the opacity is missing, so the return takes 0.6 * 300 = 180 ms and not 300. Half
    // of that, 90 ms, brings it to 0.4 + 0.3 = 0.7.
    fade.head_for({.visible = true, .duration = 300ms}, time);
    EXPECT_EQ(fade.sample(time).reveal, 1);
    EXPECT_NEAR(fade.sample(time + 90ms).opacity, 0.7, 1e-3);
    EXPECT_FALSE(fade.sample(time + 181ms).animating);
}

TEST(AutoScroll, TheSpeedGrowsWithTheDepthInAnEdgeBand) {
    // The area runs from 100 to 300, and the band inside each edge is 16 deep, so 116 and 284 are
    // just outside. Both 290 and 110 are 6 deep and differ only in sign. Far beyond the edges the
    // speed stops at 64, and a position that is not a number gives none.
    const std::pair<float, std::optional<float>> cases[] = {
        {116, {}}, {284, {}}, {NAN, {}}, {290, 15.25F}, {110, -15.25F}, {380, 64}, {-500, -64},
    };
    for (const auto& [y, speed] : cases)
        EXPECT_EQ(AutoScroll::compute_delta({{0, 100}, {50, 200}}, y), speed) << y;
}

using AutoScrollTest = test::UiTest;

TEST_F(AutoScrollTest, OneLoopRunsAtTheLatestSpeedUntilItIsEnded) {
    AutoScroll driver;
    std::vector<float> steps;
    const auto step = [&](float delta) {
        steps.push_back(delta);
        if (delta == 3)
            driver.stop();
        return delta != 4;
    };
    driver.set(1, step);
    // This changes the speed of the running loop instead of adding another, so 32 ms bring two
    // steps of 2 and none of 1.
    driver.set(2, step);
    advance(32ms);
    // A loop ends when it is given no speed, when its step stops the driver, or when the step
    // returns false. The second 4 shows that a new loop can start afterwards.
    for (const std::optional<float> speed : {std::optional<float>(), {3}, {4}, {4}}) {
        driver.set(speed, step);
        advance(100ms);
        EXPECT_FALSE(driver.is_active());
    }
    EXPECT_THAT(steps, ElementsAre(2, 2, 3, 4, 4));
}

using ListScrollbar = test::UiTest;

TEST_F(ListScrollbar, TheThumbStaysUnderThePointerWhileTheListLearnsItsHeight) {
    const ListState items(100);
    show(
        [&](Context&) -> Element {
            // The rows in view at first are the short ones, so the height estimated from there is
            // too low for the rest.
            auto item = [](std::size_t index, Context&) { return div().h(index < 10 ? 20_px : 80_px); };
            return div()
                .size_full()
                .child(list(items, item).size_full())
                .child(Scrollbar(items).visibility(ScrollbarVisibility::AlwaysShown));
        },
        {200, 100});
    const AnyScrollHandle handle = items;
    const Size estimate = handle->content_size();
    mouse_down({192, 20});
    // 26 is half of the thumb's way. The tall rows now in view must not change the content size
    // during the drag, or the thumb would slip from under the pointer.
    move_mouse({192, 46});
    advance(20ms);
    EXPECT_EQ(handle->content_size(), estimate);
    EXPECT_NEAR(-handle->offset().y / handle->scroll_range(Axis::Vertical), 0.5, 0.05);
    EXPECT_GT(items.visible_range().start, 10);

    mouse_up({192, 46});
    // The release ends the hold on the estimate, and the heights met on the way count from here.
    EXPECT_GT(handle->content_size().height, estimate.height);
}

}  // namespace
}  // namespace quorbin::tamsi::base
