/*
 * Checks two scrolling lists that build just part of their items: one whose rows share a height,
 * and one that measures items of differing heights. The fixtures record which items the build
 * callbacks were asked for, so a test can tell both where items stand and how much work a frame
 * did. A test changes the list state, and often the heights behind it, then redraws and reads
 * positions back. Heights and item count have to change together before that redraw, because the
 * callback looks heights up by index.
 */
#include "platform/element/autoscroll.h"
#include "platform/element/list.h"
#include "platform/element/uniform_list.h"
#include "ui_testing/prepainted_twice.h"
#include "ui_testing/ui_test.h"

namespace quorbin {
namespace {

// A height of 100 shows five rows of 20 pixels, or three items of 30 and a part of a fourth; most
// numbers below follow from this.
constexpr Size window_size{200, 100};

class UniformListTest : public test::UiTest {
protected:
    UniformList rows(std::size_t count) {
        return uniform_list("list", count,
                            [this](Range range, Context&) {
                                // Overwritten by each call, so it tells the range of the latest
                                // one.
                                built = range;
                                Elements elements;
                                for (std::size_t row = range.start; row < range.end; ++row)
                                    elements.push_back(h_flex().id(row).h(20_px));
                                return elements;
                            })
            .track_scroll(handle);
    }

    UniformListScrollHandle handle;
    Range built;
};

TEST_F(UniformListTest, BuildsOnlyTheRowsInViewAndScrollsToOneThatIsNot) {
    show([&](Context&) -> Element { return v_flex().child(rows(100'000)); }, window_size);
    EXPECT_EQ(built, (Range{0, 5}));
    scroll({10, 10}, ScrollDelta::pixels(0, -30));
    // The view covers 30 to 130: row 1 spans 20 to 40 and row 6 spans 120 to 140, so both are
    // partly seen. The end of the range is exclusive.
    EXPECT_EQ(built, (Range{1, 7}));
    EXPECT_EQ(bounds_of(2), (Bounds{{0, 10}, {200, 20}}));

    const auto top_after = [&](std::size_t row, ScrollStrategy strategy) {
        handle.scroll_to_item(row, strategy);
        redraw();
        return bounds_of(row).top();
    };
    EXPECT_EQ(top_after(3, ScrollStrategy::Top), 30) << "it was in view already";
    // Nearest moves as little as it can: a row below the view stops at the bottom edge, 100 - 20 =
    // 80, and one above it stops at the top, 0.
    EXPECT_EQ(top_after(50'000, ScrollStrategy::Nearest), 80);
    EXPECT_EQ(top_after(40'000, ScrollStrategy::Nearest), 0);
    // Centred, the row has (100 - 20) / 2 = 40 above it.
    EXPECT_EQ(top_after(7, ScrollStrategy::Center), 40);
    // Nothing follows the last row, so it can't be brought higher than the bottom edge, even when
    // the top is asked for.
    EXPECT_EQ(top_after(99'999, ScrollStrategy::Top), 80);
}

TEST_F(UniformListTest, IsAsHighAsItsRowsAndSurvivesLosingThem) {
    std::size_t count = 50;
    show([&](Context&) -> Element { return div().child(rows(count).p(5_px).max_h(90_px)); }, window_size);
    scroll({10, 10}, ScrollDelta::pixels(0, -5000));
    // The height is capped at 90 and the padding of 5 stays below the last row even when scrolled
    // to the end.
    EXPECT_EQ(bounds_of(49).bottom(), 85);
    count = 2;
    redraw();
    // Two rows and the padding make 2 * 20 + 10 = 50. All of it fits, so the old scroll offset
    // must be gone and row 0 is back just below the padding.
    EXPECT_EQ(bounds_of("list").height(), 50);
    EXPECT_EQ(bounds_of(0).top(), 5);
    count = 0;
    redraw();
    EXPECT_EQ(bounds_of("list").height(), 10);
}

class ListTest : public test::UiTest {
protected:
    void show_items(ListState shown) {
        state = shown;
        heights.assign(state.item_count(), 30);
        show(
            [this](Context&) -> Element {
                // built starts over with each render while frames gains a set, so built tells
                // about the latest render and frames keeps the history until a test clears it.
                built.clear();
                frames.emplace_back();
                return list(state, [this](std::size_t index, Context&) -> Element {
                    built.insert(index);
                    frames.back().insert(index);
                    // An empty optional equals no index, so normally no item gets the hook.
                    return div().id(index).h(heights.at(index)).when(index == asking, [this](Div& item) {
                        item.on_prepaint([this](Bounds bounds, Context& context) {
                            // Reset before the request, so the frames that follow do not ask
                            // again.
                            asking.reset();
                            context.request_autoscroll(bounds);
                        });
                    });
                });
            },
            window_size);
    }

    ListState state;
    std::vector<float> heights;
    std::set<std::size_t> built;
    /// The items built in each frame that rendered the list.
    std::vector<std::set<std::size_t>> frames;
    // The item that asks to be scrolled into view when it is next prepainted.
    std::optional<std::size_t> asking;
};

TEST_F(ListTest, MeasuresTheOverdrawOnceAndAgainOnlyWhenOutdated) {
    show_items(ListState(1000, 60));
    EXPECT_EQ(state.visible_range(), (Range{0, 4}));
    // The first frame builds only the items in view; the overdraw is measured in the next.
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0], (std::set<std::size_t>{0, 1, 2, 3}));
    // The overdraw of 60 reaches from 100 to 160. Item 5 starts at 150 and is measured; item 6
    // starts at 180 and is not.
    EXPECT_TRUE(frames[1].contains(5));
    EXPECT_TRUE(state.bounds_for_item(5));
    EXPECT_FALSE(state.bounds_for_item(6));
    redraw();
    // The items in the overdraw keep their measured heights, so just the four in view are built
    // again.
    EXPECT_EQ(built.size(), 4U);

    heights[4] = 70;
    // The range is half open: item 4 alone is outdated. It lies below the view, at 4 * 30 = 120,
    // and is measured again all the same.
    state.remeasure_items({4, 5});
    redraw();
    EXPECT_EQ(state.bounds_for_item(4), (Bounds{{0, 120}, {200, 70}}));
    // A new width outdates the heights, so item 4 is built again though it is out of view.
    resize({150, 100});
    EXPECT_TRUE(built.contains(4));
}

TEST_F(ListTest, AJumpToItemsOutOfViewBuildsOnlyThoseInViewAndMeasuresAroundThemInTheNextFrame) {
    show_items(ListState(1000, 60));
    frames.clear();
    state.scroll_to({500, 0});
    redraw();
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0], (std::set<std::size_t>{500, 501, 502, 503}));
    // Sixty pixels above the top hold items 498 and 499; below, item 505 starts at 150, still
    // short of 160.
    EXPECT_TRUE(frames[1].contains(498));
    EXPECT_TRUE(frames[1].contains(505));
    EXPECT_EQ(bounds_of(500).top(), 0);

    // A scroll that keeps some of the items in view measures around them at once.
    frames.clear();
    state.scroll_by(45);
    redraw();
    ASSERT_EQ(frames.size(), 1U);
    // After 45 more pixels the overdraw ends 205 below the start of item 500, and item 506 starts
    // at 180.
    EXPECT_TRUE(frames[0].contains(506));
    EXPECT_EQ(bounds_of(502).top(), 15);
}

// At a new width every item is outdated, and a window resized step by step meets one at each step.
TEST_F(ListTest, AtANewWidthTheItemsInViewAreLaidOutFirstAndThoseAboutThemInTheNextFrame) {
    show_items(ListState(1000, 60));
    state.scroll_to({500, 0});
    redraw();
    for (const float width : {150.0F, 180.0F}) {
        frames.clear();
        resize({width, 100});
        ASSERT_EQ(frames.size(), 2U) << width;
        EXPECT_EQ(frames[0], (std::set<std::size_t>{500, 501, 502, 503})) << width;
        EXPECT_TRUE(frames[1].contains(498)) << width;
        EXPECT_TRUE(frames[1].contains(505)) << width;
        EXPECT_EQ(state.bounds_for_item(505), (Bounds{{0, 150}, {width, 30}})) << width;
    }
    // Another height alone leaves the items about the view as they were measured.
    frames.clear();
    // A height of 120 still shows four items. With the overdraw it reaches 180, just where item
    // 505 ends, so nothing new has to be measured.
    resize({180, 120});
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0], (std::set<std::size_t>{500, 501, 502, 503}));
}

TEST_F(ListTest, ItemsAskedToBeMeasuredAreMeasuredInAFrameThatOtherwiseBuildsOnlyWhatItShows) {
    show_items(ListState(1000, 60));
    frames.clear();
    state.scroll_to({500, 0});
    state.measure_at_next_layout({500, 510});
    redraw();
    ASSERT_FALSE(frames.empty());
    // The range asked for ends before 510, and the overdraw above, such as 499, is left out of
    // this frame.
    EXPECT_TRUE(frames[0].contains(509));
    EXPECT_FALSE(frames[0].contains(510));
    EXPECT_FALSE(frames[0].contains(499));
    EXPECT_EQ(state.bounds_for_item(509), (Bounds{{0, 270}, {200, 30}}));

    // Asked once: the next jump builds only what it shows again.
    frames.clear();
    state.scroll_to({700, 0});
    redraw();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], (std::set<std::size_t>{700, 701, 702, 703}));
}

TEST_F(ListTest, AFirstFrameThatLaysTheListOutTwiceStillBuildsOnlyTheItemsInView) {
    state = ListState(1000, 60);
    heights.assign(state.item_count(), 30);
    bool twice = true;
    show(
        [this, &twice](Context&) -> Element {
            frames.emplace_back();
            return Element(test::PrepaintedTwice(list(state,
                                                      [this](std::size_t index, Context&) -> Element {
                                                          frames.back().insert(index);
                                                          return div().id(index).h(heights.at(index));
                                                      }),
                                                 twice));
        },
        window_size);
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0], (std::set<std::size_t>{0, 1, 2, 3}));
    EXPECT_TRUE(frames[1].contains(5));
    // The wrapper clears the flag, as nothing else here does, which shows that it came into play.
    EXPECT_FALSE(twice);
    EXPECT_EQ(bounds_of(0), (Bounds{{0, 0}, {200, 30}}));
}

TEST_F(ListTest, TheTopItemStaysPutWhileItemsAboveItChange) {
    show_items(ListState(100));
    state.scroll_to({50, 10});
    // Three items go in front, so the former item 50 is now 53 and keeps its 10 pixels above the
    // edge. The heights get the same insertion.
    heights.insert(heights.begin(), 3, 200);
    state.splice({0, 0}, 3);
    redraw();
    EXPECT_EQ(bounds_of(53).top(), -10);

    // The top item, 53, is among the three replaced, so the top falls back to the start of what
    // took their place.
    state.splice({52, 55}, 1);
    EXPECT_EQ(state.logical_scroll_top(), (ListOffset{52, 0}));
    state.reset(2);
    heights.assign(2, 30);
    redraw();
    EXPECT_EQ(bounds_of(0).top(), 0);
}

TEST_F(ListTest, ATopItemGrownShorterThanTheDistanceIntoItMovesTheTopWithoutScrolling) {
    show_items(ListState(100));
    state.scroll_to({5, 20});
    redraw();
    const ListOffset top = state.logical_scroll_top();
    heights[5] = 10;
    heights[6] = 5;
    state.remeasure_items({5, 7});
    redraw();
    // The 20 pixels are used up item by item: 10 for item 5 and 5 for item 6, which leaves 5 into
    // item 7.
    EXPECT_EQ(state.logical_scroll_top(), (ListOffset{7, 5}));
    // The top has another index and offset, but nobody scrolled, so the old place still counts as
    // the current one until scroll_by.
    EXPECT_TRUE(state.stands_at(top));
    state.scroll_by(1);
    EXPECT_FALSE(state.stands_at(top));

    // Scrolled up into items whose heights are to be measured again, it moves the items in view by as much
    // as asked, under the heights they then have.
    state.scroll_to({18, 0});
    redraw();
    // Two items of 30 pass, so item 20 is at the top. Its predecessors then shrink to 10 each, and
    // going up by 15 has to put it at 15 under those new heights.
    state.scroll_by(60);
    redraw();
    heights[18] = heights[19] = 10;
    state.remeasure_items({18, 20});
    state.scroll_by(-15);
    redraw();
    EXPECT_EQ(bounds_of(20).top(), 15);
}

// A window made wider or narrower lays the top item out at another height: the view shows the same part
// of it.
TEST_F(ListTest, AtANewWidthAPlaceInsideTheTopItemKeepsItsShareOfTheItem) {
    show_items(ListState(100));
    state.scroll_to({5, 20});
    redraw();
    heights[5] = 60;
    state.remeasure_items({5, 6});
    redraw();
    // At an unchanged width the distance in pixels is kept, not the share, which would have given
    // 40.
    EXPECT_EQ(state.logical_scroll_top(), (ListOffset{5, 20}));

    const ListOffset before = state.logical_scroll_top();
    heights[5] = 15;
    resize({150, 100});
    // The place was 20 of 60, a third, so at a height of 15 it is 5. The next resize makes the
    // same third 15 of 45.
    EXPECT_EQ(state.logical_scroll_top(), (ListOffset{5, 5}));
    EXPECT_EQ(bounds_of(5).top(), -5);
    EXPECT_TRUE(state.stands_at(before));
    heights[5] = 45;
    resize({200, 100});
    EXPECT_EQ(state.logical_scroll_top(), (ListOffset{5, 15}));
    // Laid out again at the same width, the place holds, and it is no longer taken for another.
    redraw();
    EXPECT_EQ(state.logical_scroll_top(), (ListOffset{5, 15}));
    EXPECT_TRUE(state.stands_at({5, 15}));
}

TEST_F(ListTest, FarDownALongListASmallScrollMovesTheItemsByJustThat) {
    show_items(ListState(3000));
    // The first frame measured items of 30, so the reset is needed to make the list forget them.
    heights.assign(3000, 24000);
    state.reset(3000);
    redraw();
    // Some seventy million pixels down, where one pixel position and the next differ by eight.
    state.scroll_to({2900, 18252});
    state.measure_at_next_layout({2899, 2902});
    redraw();
    EXPECT_EQ(bounds_of(2900).top(), -18252);
    // None of these is a multiple of eight, so a position summed up from the start of the list
    // could not show them exactly. The items have to be placed relative to the top one.
    for (const float by : {6.0F, -3.0F, 1.0F}) {
        const float top = bounds_of(2900).top();
        EXPECT_EQ(state.scroll_by(by), by);
        redraw();
        EXPECT_EQ(bounds_of(2900).top(), top - by);
        EXPECT_EQ(state.bounds_for_item(2900)->top(), top - by);
    }
    // The items around it are placed from it, up and down.
    ASSERT_TRUE(state.bounds_for_item(2899) && state.bounds_for_item(2901));
    // The three scrolls add up to 6 - 3 + 1 = 4, which takes the offset from 18252 to 18256.
    EXPECT_EQ(state.bounds_for_item(2899)->top(), -24000 - 18256);
    EXPECT_EQ(state.bounds_for_item(2901)->top(), 24000 - 18256);
}

TEST_F(ListTest, ScrollingStopsAtBothEnds) {
    show_items(ListState(10, 100));
    scroll({10, 10}, ScrollDelta::pixels(0, -45));
    EXPECT_EQ(state.logical_scroll_top(), (ListOffset{1, 15}));
    // The scrollbar's offset is negative when scrolled down, like a wheel delta, whereas scroll_by
    // takes a positive amount for down.
    EXPECT_EQ(state.scroll_px_offset_for_scrollbar(), (Point{0, -45}));
    state.scroll_by(1e6);
    redraw();
    EXPECT_EQ(bounds_of(9).bottom(), 100);
    scroll({10, 10}, ScrollDelta::pixels(0, 1e6));
    EXPECT_EQ(state.logical_scroll_top(), ListOffset{});
}

TEST_F(ListTest, RevealsItemsThatWereNeverMeasuredAndFollowsTheirRequests) {
    show_items(ListState(1000));
    heights[499] = 45;
    heights[700] = 500;
    const auto revealed = [&](std::size_t index) {
        state.scroll_to_reveal_item(index);
        redraw();
        return bounds_of(index);
    };
    EXPECT_EQ(revealed(500).bottom(), 100);
    // With item 500 at 70 to 100, item 499 with its 45 pixels spans 25 to 70. It is wholly in
    // view, so nothing moves.
    EXPECT_EQ(revealed(499).top(), 25);
    // Higher than the view, so it is its top that gets aligned.
    EXPECT_EQ(revealed(700).top(), 0);
    EXPECT_EQ(revealed(20).top(), 0);

    // Item 20 is at the top, so item 23 spans 90 to 120 and is cut off; its request has to move
    // the list by 20.
    asking = 23;
    redraw();
    advance(100ms);
    EXPECT_EQ(bounds_of(23).bottom(), 100);
}

TEST_F(ListTest, AThumbDragSeesAConstantHeightAndStillReachesTheEnd) {
    show_items(ListState(100));
    std::fill(heights.begin() + 10, heights.end(), 80);
    state.scrollbar_drag_started();
    // Taken before the higher items are measured. It must stay the same during the drag, or the
    // thumb would shift under the pointer.
    const Size range = state.max_offset_for_scrollbar();
    for (const float share : {0.5F, 1.0F}) {
        state.set_offset_from_scrollbar({0, -share * range.height});
        redraw();
        EXPECT_EQ(state.max_offset_for_scrollbar(), range);
    }
    // The true content is higher than the frozen range says, yet the full share still has to reach
    // the last item.
    EXPECT_EQ(bounds_of(99).bottom(), 100);
    state.scrollbar_drag_ended();
    EXPECT_GT(state.max_offset_for_scrollbar().height, range.height);

    state.measure_all();
    redraw();
    EXPECT_EQ(state.max_offset_for_scrollbar().height, 10 * 30 + 90 * 80 - 100);
}

}  // namespace
}  // namespace quorbin
