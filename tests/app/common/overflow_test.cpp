/*
 * Checks how many optional toolbar items are shown at a given width and how many renders it takes
 * to get there. Toolbar asks Overflow for the count, lays out its items accordingly and has each
 * of them measured, which feeds the next answer. It records the count and its renders for the
 * tests to compare with widths worked out by hand.
 */
#include "app/common/overflow.h"
#include "ui_testing/ui_test.h"

namespace quorbin::application {
namespace {

struct Toolbar : View {
    Overflow overflow;
    float fixed_width = 50;
    float first_width = 60;
    std::size_t shown = 0;
    /// What the first rendering, before any width was measured, answered.
    std::optional<std::size_t> first_shown;
    int renders = 0;

    Element render(Context& context) override {
        ++renders;
        auto item = [&](WidthSlot slot, float width) {
            // Without shrinking, an item keeps its full width in a bar that is too narrow, and
            // that is the width measured.
            return overflow.measure(div().w(width).shrink(0).child("x"), slot, weak_from(this));
        };
        shown = overflow.shown(3, 24, context);
        if (!first_shown)
            first_shown = shown;
        Div bar = h_flex()
                      .w_full()
                      .child(item(WidthSlot::fixed(0), fixed_width))
                      .child(item(WidthSlot::fixed(1), 26));
        Elements hidden;
        // Items that do not fit are still built and measured, only offstage; otherwise nothing
        // would tell when they fit again.
        for (std::size_t index = 0; index < 3; ++index)
            (index < shown ? bar.child_list() : hidden)
                .push_back(item(WidthSlot::optional(index), index == 0 ? first_width : 60));
        if (!hidden.empty())
            bar.child(item(WidthSlot::button(), 30));
        return overflow.measure(std::move(bar).child(offstage(std::move(hidden))), WidthSlot::container(),
                                weak_from(this));
    }
};

using OverflowTest = test::UiTest;

TEST_F(OverflowTest, ShowsWhatFitsAndThenRests) {
    auto toolbar = make_entity<Toolbar>();
    open([&](Context&) { return toolbar; }, {100, 100});
    EXPECT_EQ(toolbar->first_shown, 3u);
    // The fixed items take 50 + 26 = 76. All three need 76 + 180 + 24 = 280, with no button. Two
    // need 76 + 120 + 30 + 24 = 250 with the button, so 249 leaves one, and 100 is short of the
    // 190 that one needs.
    for (const auto [width, shown] :
         {std::pair<float, std::size_t>{300, 3}, {250, 2}, {249, 1}, {280, 3}, {100, 0}}) {
        resize({width, 100});
        advance(std::chrono::milliseconds(100));
        EXPECT_EQ(toolbar->shown, shown) << width;
        // Two fixed items, the shown ones and the button if something is hidden: 5 texts at a
        // width of 250.
        EXPECT_EQ(texts().size(), 2 + shown + (shown < 3));
        EXPECT_FALSE(is_animating());
    }
    EXPECT_EQ(toolbar->overflow.shown(5, 24, context()), 2u);

    // An item that is out of sight comes back when it has become narrow enough.
    resize({150, 100});
    // The first item now needs 76 + 20 + 30 + 24 = 150, exactly the width there is; at 60 it
    // needed 190.
    toolbar.update([](Toolbar& self) { self.first_width = 20; });
    redraw();
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(toolbar->shown, 1u);
}

TEST_F(OverflowTest, RendersAgainOnlyWhenWhatFitsChanges) {
    auto toolbar = make_entity<Toolbar>();
    open([&](Context&) { return toolbar; });
    resize({300, 100});
    advance(std::chrono::milliseconds(100));
    ASSERT_EQ(toolbar->shown, 3u);

    // Like the caret's place in a status bar: a wider item that still leaves room for all.
    int renders = toolbar->renders;
    // All three now need 86 + 180 + 24 = 290 of the 300, so the redraw is the only render.
    toolbar.update([](Toolbar& self) { self.fixed_width = 60; });
    redraw();
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(toolbar->renders, renders + 1);
    EXPECT_EQ(toolbar->shown, 3u);

    renders = toolbar->renders;
    // Now three need 116 + 180 + 24 = 320, while two and the button need 290. One render measures
    // the wider item, and a second shows the new count.
    toolbar.update([](Toolbar& self) { self.fixed_width = 90; });
    redraw();
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(toolbar->renders, renders + 2);
    EXPECT_EQ(toolbar->shown, 2u);
    EXPECT_FALSE(is_animating());
}

TEST_F(OverflowTest, AWindowGivenANewSizeShowsWhatFitsItInItsFirstFrame) {
    auto toolbar = make_entity<Toolbar>();
    open([&](Context&) { return toolbar; }, {300, 100});
    for (const auto [width, shown] :
         {std::pair<float, std::size_t>{250, 2}, {300, 3}, {100, 0}, {249, 1}, {400, 3}, {280, 3}}) {
        SCOPED_TRACE(width);
        const int renders = toolbar->renders;
        window().placement.bounds.size = {width, 100};
        window().delegate.bounds_changed();
        // Draws a single frame, whose count must already be right; settling afterwards may not add
        // another render.
        ASSERT_TRUE(window().draw_if_due());
        EXPECT_EQ(toolbar->shown, shown);
        EXPECT_EQ(texts().size(), 2 + shown + (shown < 3));
        settle();
        EXPECT_EQ(toolbar->renders, renders + 1);
        EXPECT_EQ(toolbar->shown, shown);
    }
}

}  // namespace
}  // namespace quorbin::application
