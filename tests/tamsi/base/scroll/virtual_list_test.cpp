/*
 * Checks a list that builds elements only for rows near its viewport, first its slot arithmetic
 * alone and then the whole list in a test window. The fixture's list reads shared sizes and a
 * scroll handle, and its callback records the range last asked for. A test changes the sizes or
 * scrolls, redraws where needed, and reads back the range, offset and bounds.
 */
#include "tamsi/base/scroll/scroll_bounce.h"
#include "tamsi/base/scroll/virtual_list.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

ItemSizes rows(std::size_t count, float height) {
    return std::make_shared<std::vector<Size>>(count, Size{0, height});
}

TEST(ItemSizeLayout, SlotsIncludeTheGapAndFallOnDevicePixels) {
    ItemSizeLayout slots;
    // Slots start at 0, 24 and 48. No gap follows the last, so the length is 48 + 20 = 68.
    slots.update(rows(3, 20), Axis::Vertical, 4, 1);
    EXPECT_EQ(slots.origin(2), 48);
    EXPECT_EQ(slots.length(), 68);
    EXPECT_EQ(slots.visible_range(24, 30), (Range{1, 3}));

    // At scale 2 lengths snap to half pixels: 10.25 is 20.5 device pixels and goes down to 20,
    // while 10.3 is 20.6 and goes up to 21.
    for (const auto [height, snapped] : {std::pair(10.25F, 10.0F), {10.3F, 10.5F}}) {
        slots.update(rows(1, height), Axis::Vertical, 4, 2);
        EXPECT_EQ(slots.length(), snapped);
    }
}

class VirtualListTest : public test::UiTest {
protected:
    VirtualList make_list() {
        // Runs again on each render, so a test that replaces `sizes` must redraw before it looks.
        return VirtualList("list", sizes,
                           [this](Range range, Context&) {
                               built = range;
                               Elements items;
                               for (std::size_t index = range.start; index < range.end; ++index)
                                   items.push_back(div().id({"row", index}).h(20_px));
                               return items;
                           })
            .track_scroll(handle)
            .sample_item_index(0);
    }

    float offset() const { return handle.base_handle().offset().y; }

    ItemSizes sizes = rows(100'000, 20);
    VirtualListScrollHandle handle;
    Range built;
};

TEST_F(VirtualListTest, OnlyRowsInViewAreBuiltAndRequestsBringOthersThere) {
    show([&](Context&) -> Element { return make_list().w_full().h(110_px).p(5_px); });
    EXPECT_EQ(built, (Range{0, 7}));

    struct Case {
        std::size_t index;
        ScrollStrategy strategy;
        float offset;
    };
    using enum ScrollStrategy;
    // The padding leaves 100 pixels for rows. Centring row 50,000 gives 1,000,000 - (100 - 20) / 2
    // = 999,960. Row 50,001 is then in view already and 100,000 is past the end, so neither moves
    // the list: the cases depend on their order.
    for (const Case& c : {Case{50'000, Center, -999'960},
                          {50'001, Nearest, -999'960},
                          {100'000, Center, -999'960},
                          {0, Center, 0},
                          {99'999, Nearest, -1'999'900}}) {
        handle.scroll_to_item(c.index, c.strategy);
        redraw();
        EXPECT_EQ(offset(), c.offset) << c.index;
        EXPECT_LE(built.size(), 8U);
    }
    EXPECT_EQ(bounds_of({"row", 99'999}), (Bounds{{5, 85}, {790, 20}}));

    resize({300, 600});
    EXPECT_EQ(handle.base_handle().max_offset().width, 0);
    sizes = rows(0, 20);
    redraw();
    EXPECT_EQ(offset(), 0);
}

TEST_F(VirtualListTest, SizedByItsContentItGrowsUpToItsLimit) {
    sizes = rows(3, 20);
    show([&](Context&) -> Element {
        return v_flex().child(make_list().sizing(VirtualListSizing::Content).gap(4_px).max_h(100_px));
    });
    // 3 * 20 + 2 * 4 = 68. Thirty rows would need 716 and stop at the limit.
    EXPECT_EQ(bounds_of("list").height(), 68);
    sizes = rows(30, 20);
    redraw();
    EXPECT_EQ(bounds_of("list").height(), 100);
}

TEST_F(VirtualListTest, ItKeepsTheWheelFromAnOuterAreaUntilItsEdge) {
    sizes = rows(10, 20);
    const ScrollHandle page;
    show([&](Context&) -> Element {
        return ScrollBounce("page", page,
                            div()
                                .size_full()
                                .overflow_y_scroll()
                                .track_scroll(page)
                                .child(make_list().h(100_px))
                                .child(div().h(2000_px)));
    });
    // The list can travel only 100 pixels, and what is left of this one event must not move the
    // page.
    scroll({50, 50}, ScrollDelta::lines(0, -50));
    EXPECT_EQ(offset(), -100);
    EXPECT_EQ(page.offset().y, 0);
    scroll({50, 50}, ScrollDelta::lines(0, -1));
    EXPECT_LT(page.offset().y, 0);
}

TEST_F(VirtualListTest, AHorizontalOneFollowsSidewaysSwipesOnly) {
    sizes = std::make_shared<std::vector<Size>>(1000, Size{100, 0});
    show([&](Context&) -> Element { return make_list().axis(Axis::Horizontal).w(250_px).h(20_px); });
    scroll({50, 10}, ScrollDelta::pixels(-530, 0));
    // Pixels 530 to 780 show items 5 to 7; one more is built past them.
    EXPECT_EQ(built, (Range{5, 9}));
    EXPECT_EQ(bounds_of({"row", 6}).origin, Point(70, 0));
    scroll({50, 10}, ScrollDelta::lines(0, -3));
    EXPECT_EQ(handle.base_handle().offset(), Point(-530, 0));
}

}  // namespace
}  // namespace quorbin::tamsi::base
