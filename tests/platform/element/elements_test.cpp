/*
 * Builds small element trees in a test window and checks the bounds, pixels, texts and cursor that
 * result; locale tags and anchor placement are checked as plain functions without a window. The
 * function given to show runs again on a redraw, and it captures locals by reference, so a test
 * changes a local and redraws to see the new tree. Positions in the window are in pixels from its
 * top left corner.
 */
#include "platform/element/anchored.h"
#include "platform/element/animation.h"
#include "platform/element/canvas.h"
#include "platform/element/deferred.h"
#include "platform/element/image_element.h"
#include "platform/element/list.h"
#include "platform/element/ongoing_scroll.h"
#include "platform/element/svg_element.h"
#include "platform/paint/image_codec.h"
#include "ui_testing/ui_test.h"

namespace quorbin {
namespace {

using testing::ElementsAre;

class BasicElements : public test::UiTest {};

TEST(LayoutDirection, ComesFromTheLanguageOfTheTag) {
    for (const char* tag : {"ar-EG", "AR", "fa_IR", "he.UTF-8", "ckb-IQ", "ur.x-y"})
        EXPECT_EQ(layout_direction_from_locale(tag), LayoutDirection::RightToLeft) << tag;
    // The whole language part has to match: arz and ara begin with ar and yet run left to right,
    // as does an empty tag.
    for (const char* tag : {"en-US", "arz", "ara", "de", ""})
        EXPECT_EQ(layout_direction_from_locale(tag), LayoutDirection::LeftToRight) << tag;
}

TEST_F(BasicElements, StartAndEndFollowTheDirectionThatWasInstalledFirst) {
    EXPECT_EQ(Style().ps(1_rem).inset_e(2_px).border_e().rounded_s(3_px).flex_row_dir().text_end(),
              Style().pl(1_rem).right(2_px).border_r().rounded_l(3_px).flex_row().text_right());
    // The global has to be set before init_layout_direction, and both before the styles below are
    // built. Physical setters such as pl keep their side; only the start and end ones turn over.
    set_global(GlobalLayoutDirection{LayoutDirection::RightToLeft});
    init_layout_direction();
    EXPECT_EQ(
        Style().pl(3_px).ps(1_rem).inset_e(2_px).border_e().rounded_s(3_px).flex_row_dir().text_start(),
        Style().pl(3_px).pr(1_rem).left(2_px).border_l().rounded_r(3_px).flex_row_reverse().text_right());
    EXPECT_EQ(Style().text_end(), Style().text_left());
}

TEST_F(BasicElements, TextWrapsInABoxThatMayShrinkAndALabelKeepsItsLine) {
    const std::string sentence = "one two three four five six seven eight nine ten";
    show([&](Context&) -> Element {
        return div()
            .w(200_px)
            .line_height(20_px)
            .child(h_flex()
                       .child(div().id("label").child("Main file"))
                       .child(div().id("wrapped").min_w(0_px).child(sentence)))
            .child(h_flex().child(div().id("cut").truncate().child(sentence)))
            .child(v_flex().items_center().child(div().id("centred").child(sentence)))
            .child(div().id("clamped").w(60_px).line_clamp(2).child(sentence));
    });
    EXPECT_EQ(bounds_of("label").height(), 20);
    // The minimum width of 0 lets this box shrink to what the label leaves of the 200 pixels, so
    // its text wraps instead of running past the edge.
    EXPECT_EQ(bounds_of("wrapped").right(), 200);
    EXPECT_GT(bounds_of("wrapped").height(), 40);
    EXPECT_EQ(bounds_of("cut").size, (Size{200, 20}));
    EXPECT_EQ(bounds_of("centred").width(), 200);
    EXPECT_EQ(bounds_of("clamped").height(), 40);
}

TEST_F(BasicElements, TextPositionsAndIndexesAgreeAcrossLinesAndAlignment) {
    TextLayout layout;
    show([&](Context&) -> Element {
        StyledText text("a first line that wraps\nend");
        // The layout is taken before the text is moved into the tree, yet is read after the window
        // is drawn, so it has to share its state with the element.
        layout = text.layout();
        return div().child(div().m(10_px).w(100_px).line_height(20_px).text_right().child(std::move(text)));
    });
    for (const std::size_t index : {0, 5, 20, 24, 26}) {
        // A position is the top left of the caret. Adding 1 across and half of the 20 pixel line
        // down lands inside the glyph that follows, which must give the same index back.
        const Point position = layout.position_for_index(index).value() + Point{1, 10};
        EXPECT_EQ(layout.index_for_position(position), (IndexHit{index, true}));
        EXPECT_EQ(layout.closest_index_for_position(position), index);
    }
    // The text is 27 bytes long, so 27 is the caret after its last letter, at the right edge:
    // margin 10 plus width 100. Index 28 has no position.
    EXPECT_NEAR(layout.position_for_index(27).value().x, 110, 0.01);
    EXPECT_EQ(layout.position_for_index(28), std::nullopt);
    EXPECT_EQ(layout.index_for_position({700, 500}), (IndexHit{27, false}));
}

TEST_F(BasicElements, HoveringRecoloursTextEvenWithoutAnId) {
    show([](Context&) -> Element {
        return div().child(div()
                               .text_size(40_px)
                               .text_color(rgb(0x0000ff))
                               .hover(Style().text_color(rgb(0xff0000)))
                               .child("█"));
    });
    move_mouse({500, 500});
    // The character is a full block, so a point inside its box is sure to hit ink and shows the
    // text colour unblended.
    const Point ink{10, find_text("█")->center().y};
    EXPECT_EQ(color_at(ink), 0x0000ffU);
    move_mouse(ink);
    EXPECT_EQ(color_at(ink), 0xff0000U);
}

TEST_F(BasicElements, ChangingOneLineRepaintsOnlyThatLine) {
    std::string middle = "before";
    show([&](Context&) -> Element {
        return v_flex().bg(colors::white).line_height(20_px).child("first").child(middle).child("last");
    });
    middle = "after";
    redraw();
    // Without this check an empty list would pass the loop below with nothing compared.
    ASSERT_FALSE(window().last_damage.empty());
    for (const PixelRect area : window().last_damage)
        EXPECT_TRUE(find_text("after")->dilate(16).contains(area.to_bounds()));
}

TEST(AnchorPlacement, KeepsAnElementInsideTheWindow) {
    const auto origin = [](AnchorPlacement placement, Point position, Size size = {200, 100}) {
        return placement.fit(position, size, {{}, {800, 600}}).origin;
    };
    const Edges margin = Edges::all(8);
    EXPECT_EQ(origin({}, {10, 10}), (Point{10, 10}));
    // The box would end at 900 by 650, outside the window, so it flips to the other side of the
    // point: 700 - 200 and 550 - 100.
    EXPECT_EQ(origin({}, {700, 550}), (Point{500, 450}));
    // With a snap margin it slides instead of flipping, and stops 8 short of the edges: 800 - 8 -
    // 200 is 592, and 600 - 8 - 100 is 492.
    EXPECT_EQ(origin({.snap_margin = margin}, {700, 550}), (Point{592, 492}));
    EXPECT_EQ(origin({.anchor = Anchor::TopRight, .snap_margin = margin}, {10, 10}), (Point{8, 10}));
    // Flipping up would put the top at 300 - 400, above the window, so the box slides up to 600 -
    // 400. It is wider than the window, and its left edge is the one kept in view.
    EXPECT_EQ(origin({}, {400, 300}, {900, 400}), (Point{0, 200}));
}

TEST_F(BasicElements, AFloatingElementEscapesItsParentAndLiesAboveLaterOnes) {
    const ScrollHandle scroll;
    show([&](Context&) -> Element {
        return div()
            .child(div()
                       .size(20_px)
                       .overflow_scroll()
                       .track_scroll(scroll)
                       .child(div().h(20_px))
                       .child(deferred(anchored().child(div().id("popup").size(100_px).bg(rgb(0xff0000))))))
            .child(div().h(300_px).bg(rgb(0x0000ff)));
    });
    // The popup starts below its 20 pixel sibling, where its parent's clip ends. The blue box
    // drawn later also covers the point at 90, 90, and the scroll range stays empty because the
    // popup adds nothing to it.
    EXPECT_EQ(bounds_of("popup"), (Bounds{{0, 20}, {100, 100}}));
    EXPECT_EQ(color_at({90, 90}), 0xff0000U);
    EXPECT_EQ(scroll.max_offset(), Size{});
}

TEST_F(BasicElements, AnAnimationRunsOnceStartsOverUnderANewIdAndYieldsToReducedMotion) {
    int run = 0;
    show([&](Context&) -> Element {
        return div().child(with_animation(div().id("bar"), run,
                                          Animation(1s).with_easing([](float x) { return x * x; }),
                                          [](Div& bar, float progress) { bar.w(100 * progress); }));
    });
    advance(500ms);
    redraw();
    // Half of the second has passed, and the easing squares it: 0.5 * 0.5 * 100 is 25. At 1100 ms
    // the progress stays at 1.
    EXPECT_EQ(bounds_of("bar").width(), 25);
    advance(600ms);
    EXPECT_EQ(bounds_of("bar").width(), 100);
    EXPECT_FALSE(is_animating());

    // The run number is the animation's id, so a new one starts again from 0. Reduced motion then
    // shows the final state at once, though no time has passed.
    ++run;
    redraw();
    EXPECT_EQ(bounds_of("bar").width(), 0);
    application.set_reduce_motion(true);
    redraw();
    EXPECT_EQ(bounds_of("bar").width(), 100);
}

TEST_F(BasicElements, PicturesLoadInTheBackgroundKeepTheirShapeAndFallBack) {
    const std::string png = encode_png(*Image::from_rgba(2, 1, {255, 0, 0, 255, 255, 0, 0, 255})).value();
    const auto picture = [](ElementId id, ImageSource source) {
        return img(std::move(source)).id(id).with_fallback([] { return Element("broken"); });
    };
    show([&](Context&) -> Element {
        return div()
            .child(picture("bytes", ImageSource::bytes(png)).w(100_px))
            .child(picture(
                "data",
                ImageSource::url(
                    "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' width='2' height='1'/>")))
            .child(picture("remote", ImageSource::url("https://example.com/a.png")))
            .child(picture("missing", ImageSource::file("/no/such/picture.png")));
    });
    // Only the width is set; the height follows from the picture's 2 to 1 shape.
    EXPECT_EQ(bounds_of("bytes").size, (Size{100, 50}));
    EXPECT_EQ(color_at({50, 25}), 0xff0000U);
    EXPECT_EQ(bounds_of("data").size, (Size{2, 1}));
    // The remote address and the missing file each show the fallback, and the two pictures that
    // loaded show none.
    EXPECT_THAT(texts(), ElementsAre("broken", "broken"));
}

TEST_F(BasicElements, EveryKindOfBoxTakesOpacityVisibilityAndACursor) {
    const Svg square(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'><rect width='1' height='1'/></svg>");
    const ListState no_rows(0, 0);
    Style style = Style().size(20_px).cursor(CursorStyle::IBeam);
    show([&](Context&) -> Element {
        return v_flex()
            .size_full()
            .bg(colors::white)
            .child(canvas([] {}).refine_style(style).bg(rgb(0xff0000)))
            .child(list(no_rows, [](std::size_t, Context&) { return Element(); })
                       .refine_style(style)
                       .bg(rgb(0xff0000)))
            .child(svg(square).refine_style(style).text_color(rgb(0xff0000)));
    });
    // Redraws first, so that a change to the shared style takes effect, then visits the middle of
    // each 20 pixel box in the column.
    const auto expect_all = [&](std::uint32_t color, CursorStyle cursor) {
        redraw();
        for (const float y : {10.0F, 30.0F, 50.0F}) {
            move_mouse({10, y});
            EXPECT_EQ(color_at({10, y}), color) << y;
            EXPECT_EQ(window().cursor, cursor) << y;
        }
    };
    expect_all(0xff0000, CursorStyle::IBeam);
    style.opacity(0.2F);
    // Red at 0.2 over white leaves 0.8 * 255 = 204, or cc, in green and blue.
    expect_all(0xffcccc, CursorStyle::IBeam);
    style.box.visibility = Visibility::Hidden;
    // A hidden box gives up its cursor along with its paint, so the pointer is an arrow again.
    expect_all(0xffffff, CursorStyle::Arrow);
}

TEST_F(BasicElements, AGestureKeepsItsAxisUntilItClearlyTurnsOrPauses) {
    OngoingScroll gesture;
    // The delta is a copy that lock_axis changes in place, setting the axis it rejects to 0.
    const auto locked = [&](Point delta, TouchPhase phase = TouchPhase::Moved) {
        gesture.lock_axis(delta, phase);
        return delta;
    };
    EXPECT_EQ(locked({1, 5}, TouchPhase::Started), (Point{0, 5}));
    // 4 against 3 leans sideways too little to leave the vertical axis; 20 against 3 is a clear
    // turn.
    EXPECT_EQ(locked({4, 3}), (Point{0, 3}));
    EXPECT_EQ(locked({20, 3}), (Point{20, 0}));
    // After a pause the axis is chosen afresh, so a small 1 by 2 movement is enough to make it
    // vertical again.
    advance(1s);
    EXPECT_EQ(locked({1, 2}), (Point{0, 2}));
}

}  // namespace
}  // namespace quorbin
