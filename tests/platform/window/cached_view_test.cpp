#include "platform/element/cached_scope.h"
#include "platform/element/deferred.h"
#include "platform/window/frames.h"
#include "platform/window/window.h"
#include "ui_testing/prepainted_twice.h"

#include <algorithm>
#include <ranges>

namespace quorbin::test {
namespace {

QUORBIN_ACTION(frame_test, Poke);

TEST_F(Frames, ACachedViewKeepsItsPaintListenersFocusAndStateWithoutRendering) {
    const auto focus = FocusHandle::create();
    WeakEntity<Number> state;
    const auto panel = view_of([&](Context& context) -> Element {
        note("render")();
        state = context.keyed_entity<Number>("state");
        return div()
            .size_full()
            .bg(rgb(0xff0000))
            .track_focus(focus)
            .key_context("Panel")
            .on_action<Poke>(note("poke"))
            .on_scroll_wheel(note("wheel"));
    });
    show([&](Context&) {
        // What comes before the view changes, so that its place in the frame's lists does.
        auto before = div().absolute();
        for (int index = 0; index < number->value; ++index)
            before.child(
                div().key_context("Other").on_action<Poke>(note("other")).on_scroll_wheel(note("other")));
        return div().key_context("Root").child(std::move(before)).child(boxed(panel));
    });
    app().bind_keys({{"p", Poke{}, "Root > Panel"}});
    move_mouse({50, 50});
    update([&](Context& context) { focus.focus(context); });
    const auto kept = state;
    noted();

    for (int count : {3, 1, 4}) {
        number.update(&Number::set, count);
        settle();
    }
    EXPECT_TRUE(kept);
    EXPECT_EQ(color_at({50, 50}), 0xff0000);
    scroll({50, 50}, ScrollDelta::lines(0, 1));
    EXPECT_THAT(noted(), ElementsAre("wheel"));
    EXPECT_TRUE(context().dispatch_action_now(Poke{}));
    EXPECT_THAT(noted(), ElementsAre("poke"));
    EXPECT_EQ(context().bindings_for_action(Poke{}).size(), 1);
}

TEST_F(Frames, ACachedViewIsRenderedAgainWhenWhatItShowsChanges) {
    const auto inner = view_of([&](Context&) { return note("inner")(), number_text(); });
    const auto outer = view_of([&](Context&) { return note("outer")(), boxed(inner); });
    const auto other = view_of([&](Context&) {
        return note("other")(),
               div().id("other").size_full().bg(rgb(0x0000ff)).hover(Style().bg(rgb(0x00ff00)));
    });
    float margin = 0;
    auto root = view_of(
        [&](Context&) { return v_flex().child(boxed(outer)).child(div().h(margin)).child(boxed(other)); });
    open([&](Context&) { return root; });
    noted();

    number.update(&Number::set, 7);
    settle();
    EXPECT_THAT(noted(), ElementsAre("inner"));
    EXPECT_THAT(texts(), ElementsAre("7"));

    margin = 10;
    root.notify();
    settle();
    EXPECT_THAT(noted(), ElementsAre("other"));
    EXPECT_EQ(bounds_of("other").top(), 110);

    move_mouse({50, 150});
    EXPECT_THAT(noted(), ElementsAre("other"));
    EXPECT_EQ(color_at({50, 150}), 0x00ff00);
}

TEST_F(Frames, AViewKnowsAsItRendersTheSizeOfTheBoxItIsLaidOutIn) {
    // A pane beside a fixed column, as wide as the rest of the window, and a view inside it not cached.
    std::vector<Size> pane_sizes, inside_sizes, root_sizes;
    const auto inside = view_of([&](Context& context) {
        inside_sizes.push_back(context.root_size());
        return div().size_full();
    });
    const auto pane = view_of([&](Context& context) {
        pane_sizes.push_back(context.root_size());
        return div().id("pane").size_full().child(inside);
    });
    show([&](Context& context) {
        root_sizes.push_back(context.root_size());
        return h_flex()
            .size_full()
            .child(div().w(100_px).h_full())
            .child(cached(pane, Style().flex_1().h_full().layout));
    });
    EXPECT_EQ(root_sizes.back(), Size(800, 600));
    EXPECT_EQ(pane_sizes.back(), bounds_of("pane").size);
    EXPECT_EQ(pane_sizes.back(), Size(700, 600));

    // In the frame of the new size, before its layout.
    pane_sizes.clear();
    resize({500, 300});
    ASSERT_FALSE(pane_sizes.empty());
    EXPECT_EQ(pane_sizes.front(), Size(400, 300));
    EXPECT_EQ(inside_sizes.back(), Size(400, 300));
    EXPECT_EQ(root_sizes.back(), Size(500, 300));
}

TEST_F(Frames, ACachedViewCopiesAllAroundTheCachedViewInsideItThatChanged) {
    const auto focus = FocusHandle::create();
    // One row a number, each taking clicks, so that the count of what comes after the view changes.
    const auto rows = view_of([&](Context&) {
        note("rows")();
        auto column = v_flex().size_full();
        for (int row = 0; row < number->value; ++row)
            column.child(div()
                             .id(ElementId("row", row))
                             .h(20_px)
                             .w_full()
                             .on_mouse_down(MouseButton::Left, note(fmt::format("row {}", row)))
                             .child(std::to_string(row)));
        return column;
    });
    const auto frame = view_of([&](Context&) {
        note("frame")();
        return v_flex()
            .size_full()
            .key_context("Frame")
            .on_action<Poke>(note("frame poke"))
            .child(div().id("above").h(20_px).w_full().on_mouse_down(MouseButton::Left, note("above")))
            .child(cached(rows, Style().w(100_px).h(100_px).layout))
            .child(div()
                       .id("below")
                       .h(20_px)
                       .w_full()
                       .track_focus(focus)
                       .key_context("Below")
                       .on_action<Poke>(note("below poke"))
                       .on_mouse_down(MouseButton::Left, note("below")));
    });
    show([&](Context&) {
        return div().key_context("Root").child(cached(frame, Style().size(200_px).layout));
    });
    app().bind_keys({{"p", Poke{}, "Root > Frame > Below"}});
    update([&](Context& context) { focus.focus(context); });
    number.update(&Number::set, 2);
    settle();
    noted();

    // What the listeners noted; a click also moves the pointer, which draws again what shows hovering.
    auto pressed = [&] {
        std::vector<std::string> entries = noted();
        std::erase_if(entries, [](const std::string& entry) { return entry == "frame" || entry == "rows"; });
        return entries;
    };
    auto check_frame = [&] {
        click({50, 10});
        click({50, 130});
        EXPECT_THAT(pressed(), ElementsAre("above", "below"));
        // The key contexts and listeners after the view hang from the right parents.
        EXPECT_EQ(context().bindings_for_action(Poke{}).size(), 1);
        EXPECT_TRUE(context().dispatch_action_now(Poke{}));
        EXPECT_THAT(noted(), ElementsAre("below poke"));
    };
    for (int count : {4, 1, 3}) {
        SCOPED_TRACE(count);
        // Twice, so that a frame copies what the last one copied around the view.
        number.update(&Number::set, count + 2);
        settle();
        number.update(&Number::set, count);
        settle();
        EXPECT_THAT(noted(), ElementsAre("rows", "rows"));
        EXPECT_THAT(Window::of(context()).shown.drawn_afresh, ElementsAre(cached_view_id(rows)));
        std::vector<std::string> shown;
        for (int row = 0; row < count; ++row)
            shown.push_back(std::to_string(row));
        EXPECT_EQ(texts(), shown);
        check_frame();
        // The last row is there, and a row that was removed takes no click.
        const auto end = static_cast<float>(20 + 20 * count);
        click({50, end - 10});
        click({50, end + 10});
        EXPECT_THAT(pressed(), ElementsAre(fmt::format("row {}", count - 1)));
    }
    press("p");
    EXPECT_THAT(pressed(), ElementsAre("below poke"));
}

TEST_F(Frames, TheRootIsKeptWhileOnlyACachedViewInsideItChanges) {
    // The root's own state: whether it shows a popup over the rows.
    const Entity<Number> popup = make_entity<Number>();
    const auto rows = view_of([&](Context&) {
        note("rows")();
        auto column = v_flex().size_full();
        for (int row = 0; row < number->value; ++row)
            column.child(div()
                             .id(ElementId("row", row))
                             .h(20_px)
                             .w_full()
                             .on_mouse_down(MouseButton::Left, note(fmt::format("row {}", row)))
                             .child(std::to_string(row)));
        return column;
    });
    show([&](Context&) {
        note("root")();
        auto root =
            v_flex()
                .size_full()
                .key_context("Root")
                .on_action<Poke>(note("root poke"))
                .child(div().id("above").h(20_px).w_full().on_mouse_down(MouseButton::Left, note("above")))
                .child(cached(rows, Style().w(100_px).h(100_px).layout));
        if (popup->value == 1)
            root.child(deferred(div().child("popup")));
        return root;
    });
    app().bind_keys({{"p", Poke{}, "Root"}});
    number.update(&Number::set, 2);
    settle();
    noted();
    // A click also moves the pointer, which draws again what shows hovering.
    auto pressed = [&] {
        std::vector<std::string> entries = noted();
        std::erase_if(entries, [](const std::string& entry) { return entry == "root" || entry == "rows"; });
        return entries;
    };
    struct Step {
        int rows;
        int popup;
        /// Whether only the rows are drawn again.
        bool kept;
        std::vector<std::string> shown;
    };
    const std::vector<Step> steps = {
        {3, 0, true, {"0", "1", "2"}},
        {1, 0, true, {"0"}},
        // Opened or closed, the popup draws the root again; while it stays, it is copied with the root.
        {1, 1, false, {"0", "popup"}},
        {2, 1, true, {"0", "1", "popup"}},
        {2, 0, false, {"0", "1"}},
        {4, 0, true, {"0", "1", "2", "3"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.rows << " rows, popup " << step.popup);
        if (number->value != step.rows)
            number.update(&Number::set, step.rows);
        if (popup->value != step.popup)
            popup.update(&Number::set, step.popup);
        settle();
        const std::vector<std::string> rendered = noted();
        EXPECT_EQ(texts(), step.shown);
        if (step.kept) {
            EXPECT_THAT(rendered, ElementsAre("rows"));
            EXPECT_THAT(Window::of(context()).shown.drawn_afresh, ElementsAre(cached_view_id(rows)));
        } else {
            EXPECT_THAT(rendered, testing::Contains("root"));
        }
        // The root's listeners and bindings, kept or drawn again, still work, and a removed row takes no
        // click.
        click({50, 10});
        EXPECT_THAT(pressed(), ElementsAre("above"));
        press("p");
        EXPECT_THAT(pressed(), ElementsAre("root poke"));
        const auto end = static_cast<float>(20 + 20 * step.rows);
        click({50, end - 10});
        click({50, end + 10});
        EXPECT_THAT(pressed(), ElementsAre(fmt::format("row {}", step.rows - 1)));
    }
}

TEST_F(Frames, AnOverlayFromACachedViewInsideAnotherShowsInEveryFrameThatDrawsIt) {
    const auto inner = view_of([&](Context&) {
        note("inner")();
        auto box = div().size_full().child(number_text());
        if (number->value % 2 == 1)
            box.child(deferred(div().child("over")));
        return box;
    });
    const auto outer = view_of([&](Context&) {
        note("outer")();
        return v_flex().size_full().child(cached(inner, Style().size(100_px).layout)).child("outer");
    });
    show([&](Context&) { return cached(outer, Style().size(200_px).layout); });
    noted();
    const std::vector<std::tuple<int, std::vector<std::string>, std::vector<std::string>>> steps = {
        {2, {"inner"}, {"2", "outer"}},
        {1, {"inner"}, {"1", "outer", "over"}},
        // Drawn after the rest of the window, the overlay is queued again by the copy of what holds it.
        {3, {"inner"}, {"3", "outer", "over"}},
        {4, {"inner"}, {"4", "outer"}},
        {6, {"inner"}, {"6", "outer"}},
    };
    for (const auto& [value, drawn, shown] : steps) {
        SCOPED_TRACE(value);
        number.update(&Number::set, value);
        settle();
        EXPECT_EQ(noted(), drawn);
        EXPECT_EQ(texts(), shown);
    }
}

TEST_F(Frames, ACopiedDrawingQueuesItsDeferredDrawsAgainWhereAndAsTheyWereDrawn) {
    constexpr std::uint32_t red = 0xff0000, yellow = 0xffff00, blue = 0x0000ff, dark = 0x008000,
                            light = 0x00ff00;
    // Read only by a deferred box as it paints.
    const Entity<Number> shade = make_entity<Number>();
    // Whether the first popup holds a deferred draw of its own, which no copy of its stretch would hold.
    const Entity<Number> nested = make_entity<Number>();
    // As many elements as the number says, so that the frame numbers what it draws after them anew.
    const auto rows = view_of([&](Context&) {
        note("rows")();
        auto column = v_flex().size_full().child(number_text());
        for (int row = 0; row < number->value % 3 * 4; ++row)
            column.child(div().h(5_px));
        return column;
    });
    const auto focus = FocusHandle::create();
    auto square = [](float at) { return div().absolute().top(px(at)).left(px(at)).size(40_px); };
    // Made between the frame's two popups, at their priority: it lies above the first and below the second.
    const auto inner = view_of([&](Context&) {
        note("inner")();
        return div().size(10_px).child(deferred(square(20).bg(rgb(blue)), 5));
    });
    const auto frame = view_of([&](Context&) {
        note("frame")();
        Div first = square(10)
                        .id("first")
                        .bg(rgb(red))
                        .hover(Style().bg(rgb(yellow)))
                        .key_context("Popup")
                        .track_focus(focus)
                        .on_action<Poke>(note("pressed"));
        first.on_mouse_down(MouseButton::Left, note("pressed"));
        if (nested->value == 1)
            first.child(deferred(div().child("nested")));
        const Handler<Bounds> painted = [&](Bounds bounds, Context& context) {
            context.scene().paint_quad({bounds, rgb(shade->value == 0 ? dark : light)});
        };
        // Clipped to a box smaller than any of them, which they escape.
        return v_flex()
            .size_full()
            .key_context("Frame")
            .child(cached(rows, Style().absolute().top(100_px).size(100_px).layout))
            .child(div()
                       .size(10_px)
                       .key_context("Clip")
                       .overflow_hidden()
                       .child(deferred(std::move(first), 5))
                       .child(cached(inner, Style().size(10_px).layout))
                       .child(deferred(square(30).child(canvas(painted).size_full()), 5)))
            .child(div().id("tipped").absolute().top(100_px).left(100_px).size(20_px).tooltip(
                [](Context&) -> AnyView {
                    return view_of([](Context&) -> Element { return div().child("tip"); });
                }));
    });
    show([&](Context&) { return cached(frame, Style().size(200_px).layout); });
    app().bind_keys({{"p", Poke{}, "Frame > Clip > Popup"}});
    update([&](Context& context) { focus.focus(context); });
    settle();
    noted();

    auto renders = [&] {
        std::vector<std::string> entries = noted();
        std::erase(entries, "pressed");
        return entries;
    };
    struct Step {
        std::string name;
        std::function<void()> act;
        std::vector<std::string> drawn;
        /// At (15, 15), (25, 25), (35, 35) and (45, 45).
        std::array<std::uint32_t, 4> colors;
    };
    const auto rows_change = [&] { number.update(&Number::set, number->value + 1); };
    const std::vector<Step> steps = {
        {"rows", rows_change, {"rows"}, {red, blue, dark, dark}},
        {"rows again", rows_change, {"rows"}, {red, blue, dark, dark}},
        // The pointer over a copied popup shows it hovered, and a copy keeps it so.
        {"hovered", [&] { move_mouse({12, 12}); }, {"frame"}, {yellow, blue, dark, dark}},
        {"rows while hovered", rows_change, {"rows"}, {yellow, blue, dark, dark}},
        {"left", [&] { move_mouse({150, 190}); }, {"frame"}, {red, blue, dark, dark}},
        // What a deferred draw read changed: what made it draws it again.
        {"shade", [&] { shade.update(&Number::set, 1); }, {"frame"}, {red, blue, light, light}},
        {"rows after the shade", rows_change, {"rows"}, {red, blue, light, light}},
        {"nested", [&] { nested.update(&Number::set, 1); }, {"frame"}, {red, blue, light, light}},
        {"rows while nested", rows_change, {"frame", "rows"}, {red, blue, light, light}},
        {"not nested", [&] { nested.update(&Number::set, 0); }, {"frame"}, {red, blue, light, light}},
        {"rows once more", rows_change, {"rows"}, {red, blue, light, light}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle();
        EXPECT_EQ(renders(), step.drawn);
        for (int at = 0; at < 4; ++at) {
            const float place = 15.0F + 10.0F * static_cast<float>(at);
            EXPECT_EQ(color_at({place, place}), step.colors[at]) << place;
        }
        EXPECT_EQ(texts().front(), std::to_string(number->value));
        EXPECT_EQ(std::ranges::count(texts(), "nested"), nested->value);
        // A copied popup hangs from the frame's elements, and takes keys as the one drawn did.
        EXPECT_EQ(context().bindings_for_action(Poke{}).size(), 1);
        EXPECT_TRUE(context().dispatch_action_now(Poke{}));
        EXPECT_THAT(noted(), ElementsAre("pressed"));
        const Bounds whole{{}, {200, 200}};
        const std::vector<std::uint32_t> copied = colors_in(whole);
        redraw();
        EXPECT_EQ(colors_in(whole), copied);
        noted();
    }
    // A tooltip claims the window's one tooltip as it is drawn, which a copy would not: it draws what shows
    // it again.
    move_mouse({110, 110});
    advance(600ms);
    ASSERT_THAT(texts(), testing::Contains("tip"));
    noted();
    rows_change();
    settle();
    EXPECT_THAT(noted(), testing::Contains("frame"));
    EXPECT_THAT(texts(), testing::Contains("tip"));
}

TEST_F(Frames, ACopyPrepaintedTwiceInOneFrameHangsItsPopupAndWhatItKeepsWhereTheyWere) {
    const auto focus = FocusHandle::create();
    const auto inner = view_of([&](Context&) {
        note("inner")();
        return div().size_full().child("inner");
    });
    const auto panel = view_of([&](Context&) {
        note("panel")();
        return v_flex()
            .size_full()
            .key_context("Panel")
            .child(cached(inner, Style().size(20_px).layout))
            .child(deferred(div()
                                .size(30_px)
                                .bg(rgb(0xff0000))
                                .key_context("Popup")
                                .track_focus(focus)
                                .on_action<Poke>(note("poked"))
                                .child("popup"),
                            5));
    });
    bool twice = false;
    show([&](Context&) {
        // What comes before the panel changes, so that the frame numbers its nodes anew.
        auto before = div().absolute();
        for (int index = 0; index < number->value; ++index)
            before.child(div().key_context("Other").on_action<Poke>(note("other")));
        return div()
            .key_context("Root")
            .child(std::move(before))
            .child(Element(PrepaintedTwice(cached(panel, Style().size(100_px).layout), twice)));
    });
    app().bind_keys({{"p", Poke{}, "Root > Panel > Popup"}});
    update([&](Context& context) { focus.focus(context); });
    settle();
    noted();
    for (int count : {3, 1, 4, 2}) {
        SCOPED_TRACE(count);
        twice = true;
        number.update(&Number::set, count);
        settle();
        EXPECT_FALSE(twice);
        EXPECT_THAT(noted(), IsEmpty());
        EXPECT_THAT(texts(), ElementsAre("inner", "popup"));
        EXPECT_EQ(context().bindings_for_action(Poke{}).size(), 1);
        EXPECT_TRUE(context().dispatch_action_now(Poke{}));
        EXPECT_THAT(noted(), ElementsAre("poked"));
        const Bounds whole{{}, {200, 200}};
        const std::vector<std::uint32_t> copied = colors_in(whole);
        redraw();
        EXPECT_EQ(colors_in(whole), copied);
        noted();
    }
}

TEST_F(Frames, AViewThatClaimsTheTooltipKeepsItInEveryFrameThatCopiesTheWindowAroundIt) {
    // As a tooltip layer does: it claims the window's tooltip as it renders the one it shows.
    const auto layer = view_of([&](Context& context) {
        note("layer")();
        context.claim_tooltip();
        return div().size_full().child(deferred(div().child("shown")));
    });
    const auto tipped = view_of([&](Context&) {
        return div().id("tipped").size_full().tooltip([](Context&) -> AnyView {
            return view_of([](Context&) -> Element { return div().child("tip"); });
        });
    });
    show([&](Context&) {
        return v_flex().child(boxed(layer)).child(cached(tipped, Style().size(100_px).layout));
    });
    move_mouse({50, 150});
    advance(600ms);
    settle();
    EXPECT_THAT(texts(), testing::Contains("shown"));
    EXPECT_THAT(texts(), testing::Not(testing::Contains("tip")));
    EXPECT_THAT(noted(), testing::Contains("layer"));
}

TEST_F(Frames, WhatAViewReadsAfterACachedViewInsideItReadTheSameDrawsItAgain) {
    const auto inner = view_of([&](Context&) { return number_text(); });
    // The outer view reads the number only as it lays out what comes after the inner one, as a list does.
    std::vector<int> seen;
    const auto outer = view_of([&](Context&) {
        return v_flex()
            .size_full()
            .child(boxed(inner))
            .child(canvas([&](Bounds, Context&) { seen.push_back(number->value); }, nullptr).size(10_px));
    });
    show([&](Context&) { return cached(outer, Style().size(200_px).layout); });
    for (int value : {1, 2, 3}) {
        SCOPED_TRACE(value);
        seen.clear();
        number.update(&Number::set, value);
        settle();
        EXPECT_THAT(seen, ElementsAre(value));
        EXPECT_THAT(texts(), ElementsAre(std::to_string(value)));
    }
}

/// A box that learns its height from a number only when the tree is measured, as a text that wraps does.
class MeasuredBy final : public ElementNode {
public:
    explicit MeasuredBy(Entity<Number> number) : number_(std::move(number)) {}

private:
    LayoutId request_layout(Context& context) override {
        return context.request_measured_layout({}, [number = number_](const MeasureRequest&) {
            return Measurement(100, static_cast<float>(number->value));
        });
    }

    Entity<Number> number_;
};

TEST_F(Frames, AViewLaidOutAroundItsDrawingIsCopiedNextUntilWhatItsLayoutReadOrKeptChanges) {
    const auto measured = make_entity<Number>();
    WeakEntity<Number> state;
    const auto panel = view_of([&](Context& context) -> Element {
        note("render")();
        state = context.keyed_entity<Number>("state");
        return v_flex()
            .w(100_px)
            .h(60_px)
            .child(div().id("strip").w(100_px).h(20_px).overflow_x_scroll().child(
                h_flex()
                    .w(200_px)
                    .child(div().w(100_px).h(20_px).bg(rgb(0x0000ff)))
                    .child(div()
                               .id("pressed")
                               .w(100_px)
                               .h(20_px)
                               .bg(rgb(0x00ff00))
                               .active(Style().bg(rgb(0xff0000))))))
            .child(number_text())
            .child(MeasuredBy(measured));
    });
    // Laid out in the tree as a list's new row is, then taken again by its cached view, as the next frame
    // takes a row that did not change.
    bool around = true;
    const auto tick = make_entity<Number>();
    show([&](Context&) {
        (void)*tick;
        return div().child(around ? laid_out_as_cached(panel)
                                  : cached(panel, Style().w(100_px).h(60_px).layout));
    });
    const WeakEntity<Number> kept = state;
    noted();
    const struct {
        const char* what;
        std::function<void()> change;
        bool drawn_again;
        std::uint32_t strip;
    } cases[] = {
        {"nothing", [] {}, false, 0x0000ff},
        {"what it read as it was made", [&] { number.update(&Number::set, number->value + 1); }, true,
         0x0000ff},
        {"what it read as it was measured", [&] { measured.update(&Number::set, measured->value + 1); }, true,
         0x0000ff},
        {"a part of it that scrolls", [&] { scroll({50, 10}, ScrollDelta::pixels(-100, 0)); }, true,
         0x00ff00},
        // Told by the part alone, through the drawing it was laid out for.
        {"a part of it pressed", [&] { mouse_down({50, 10}); }, true, 0xff0000},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        around = true;
        tick.notify();
        settle();
        ASSERT_THAT(noted(), ElementsAre("render"));
        around = false;
        each.change();
        tick.notify();
        settle();
        EXPECT_EQ(!noted().empty(), each.drawn_again);
        EXPECT_THAT(texts(), ElementsAre(std::to_string(number->value)));
        EXPECT_EQ(color_at({50, 10}), each.strip);
        // What it keeps outlives the frames that copy it.
        EXPECT_EQ(state.id(), kept.id());
    }
}

/// Words that take 77.61 px on one line, and break onto a second in less, in lines of 10.2 px.
class Words final : public ElementNode {
    LayoutId request_layout(Context& context) override {
        return context.request_measured_layout({}, [](const MeasureRequest& request) {
            constexpr float line = 77.61F;
            const float room = request.known_width ? *request.known_width
                               : request.available.width.kind() == AvailableSpace::Kind::MinContent
                                   ? 0
                                   : request.available.width.definite().value_or(line);
            return room < line ? Measurement(std::max(room, 40.0F), 20.4F) : Measurement(line, 10.2F);
        });
    }
};

TEST_F(Frames, AViewLaidOutOnItsOwnBreaksItsLinesAndSnapsItsEdgesAsTheTreeAroundItDid) {
    // Beside a box of 22.4 px, the rest of a 100 px row is 77.6 px, which snaps to 78: less its padding, the
    // words wrap in the one and not in the other, and their left edge, at 22.6, snaps to 23, not 22.
    auto words = [] { return div().pl(px(0.2F)).child(div().id("words").child(Words())); };
    const auto inner = view_of([&](Context&) {
        (void)*number;
        return words();
    });
    enum class Laid { InTheTree, Cached, Around };
    Laid laid = Laid::InTheTree;
    float beside = 0;
    float height = 0;
    const auto outer = view_of([&](Context&) {
        auto rest = [&]() -> Element {
            switch (laid) {
            case Laid::InTheTree: return div().flex_1().child(words());
            // As a list takes an item's last drawing again, at the height that it was laid out at.
            case Laid::Cached: return cached(inner, Style().flex_1().h(px(height)).layout);
            case Laid::Around: return div().flex_1().child(laid_out_as_cached(inner));
            }
            return div();
        };
        return div().child(h_flex().w(100_px).child(div().w(px(beside)).h(10_px)).child(rest()));
    });
    show([&](Context&) { return cached(outer, Style().size(200_px).layout); });
    const auto drawn_afresh = [&] { return Window::of(context()).shown.drawn_afresh; };
    const ElementId outer_id = cached_view_id(outer), inner_id = cached_view_id(inner);
    auto lay_out = [&](Laid how, float width_beside, float its_height) {
        laid = how;
        beside = width_beside;
        height = its_height;
        outer.notify();
        settle();
    };
    const struct {
        float beside;
        Bounds words;
    } cases[] = {{22.4F, {{23, 0}, {77, 20}}}, {22, {{22, 0}, {78, 10}}}};
    for (const auto& each : cases) {
        SCOPED_TRACE(fmt::format("beside {}", each.beside));
        lay_out(Laid::InTheTree, each.beside, 0);
        EXPECT_EQ(bounds_of("words"), each.words);
        lay_out(Laid::Around, each.beside, 0);
        EXPECT_EQ(bounds_of("words"), each.words);
        // Taken again where it lay, its drawing is copied.
        lay_out(Laid::Cached, each.beside, each.words.height());
        EXPECT_THAT(drawn_afresh(), ElementsAre(outer_id));
        EXPECT_EQ(bounds_of("words"), each.words);
        // Only the inner view is drawn again, in its place inside the copied row.
        number.update(&Number::set, number->value + 1);
        settle();
        EXPECT_THAT(drawn_afresh(), ElementsAre(inner_id));
        EXPECT_EQ(bounds_of("words"), each.words);
    }
    // Laid out on its own afresh in another place, it lies as the tree would lay it out there.
    for (const auto& each : {cases[0], cases[1], cases[0]}) {
        SCOPED_TRACE(fmt::format("on its own, beside {}", each.beside));
        lay_out(Laid::Cached, each.beside, each.words.height());
        EXPECT_THAT(drawn_afresh(), ElementsAre(outer_id, inner_id));
        EXPECT_EQ(bounds_of("words"), each.words);
    }
}

TEST_F(Frames, AViewKeptByItselfKeepsItsDrawingAndStateUnderOtherElementsAndDropsThemWhenLeftOut) {
    // Two rows, each inside a box named after where it stands: at each step the boxes are named otherwise,
    // so that a view kept by its place is drawn afresh, and one kept by itself is copied.
    std::array<WeakEntity<Number>, 2> states;
    std::vector<Entity<FunctionView>> rows;
    for (int row = 0; row < 2; ++row) {
        rows.push_back(view_of([&, row](Context& context) -> Element {
            note(fmt::format("row {}", row))();
            states[row] = context.keyed_entity<Number>("state");
            return div()
                .size_full()
                .bg(rgb(row == 0 ? 0xff0000 : 0x00ff00))
                .on_mouse_down(MouseButton::Left, note(fmt::format("pressed {}", row)));
        }));
    }
    bool shown = true;
    show([&](Context&) {
        auto column = v_flex().w(100_px);
        const Style box = Style().w(100_px).h(30_px);
        column.child(
            div().id(ElementId("box", number->value)).child(cached(rows[0], box.layout, KeptBy::Place)));
        if (shown)
            column.child(div()
                             .id(ElementId("box", number->value + 1))
                             .child(cached(rows[1], box.layout, KeptBy::View)));
        return column;
    });
    number.update(&Number::set, 1);
    move_mouse({50, 45});
    settle();
    noted();
    const WeakEntity<Number> kept = states[1];
    for (const int step : {2, 3}) {
        const WeakEntity<Number> by_place = states[0];
        number.update(&Number::set, step);
        settle();
        EXPECT_THAT(noted(), ElementsAre("row 0"));
        EXPECT_FALSE(by_place);
        EXPECT_TRUE(kept);
        EXPECT_EQ(color_at({50, 45}), 0x00ff00);
        click({50, 45});
        EXPECT_THAT(noted(), ElementsAre("pressed 1"));
    }
    // A frame that leaves it out drops what it kept: shown again, it is drawn afresh.
    shown = false;
    number.update(&Number::set, 4);
    settle();
    EXPECT_FALSE(kept);
    shown = true;
    number.update(&Number::set, 5);
    settle();
    EXPECT_THAT(noted(), ElementsAre("row 0", "row 0", "row 1"));
    EXPECT_EQ(color_at({50, 45}), 0x00ff00);
}

TEST_F(Frames, AMemoIsDrawnAgainOnlyWhenItsInputsOrWhatItReadChange) {
    const Entity<Number> shown = make_entity<Number>();
    AnyWeakEntity token;
    const auto view = view_of([&](Context&) {
        note("view")();
        // The view's state changes at each step; the memo shows only its tens.
        const int tens = number->value / 10;
        return v_flex()
            .child(number_text())
            .child(memo("tens", tens, Style().size(100_px).layout, [&, tens](Context& context) {
                note("memo")();
                token = context.redraw_token();
                return div()
                    .size_full()
                    .on_mouse_down(MouseButton::Left, note("pressed"))
                    .child(fmt::format("{} {}", tens, shown->value));
            }));
    });
    show([&](Context&) { return view; });
    const ElementId root = cached_view_id(context().root_view());
    noted();
    auto step = [&](auto change) {
        change();
        settle();
        return noted();
    };

    EXPECT_THAT(step([&] { number.update(&Number::set, 3); }), ElementsAre("view"));
    EXPECT_THAT(texts(), ElementsAre("3", "0 0"));
    EXPECT_THAT(Window::of(context()).shown.drawn_afresh, ElementsAre(root));
    click({50, 50});
    EXPECT_THAT(noted(), ElementsAre("pressed"));

    EXPECT_THAT(step([&] { number.update(&Number::set, 14); }), ElementsAre("view", "memo"));
    EXPECT_THAT(texts(), ElementsAre("14", "1 0"));
    EXPECT_THAT(Window::of(context()).shown.drawn_afresh, ElementsAre(root, ElementId("tens")));
    EXPECT_THAT(step([&] { shown.update(&Number::set, 5); }), ElementsAre("view", "memo"));
    EXPECT_THAT(texts(), ElementsAre("14", "1 5"));
    EXPECT_THAT(step([&] { token.notify(); }), ElementsAre("view", "memo"));
}

TEST_F(Frames, MemosInsideADrawingThatFramesCopyWholeAreTakenAsTheyWereWhenItIsDrawnAgain) {
    // A table whose rows are memos of their cells, in a kept drawing: a blink copies the table whole, and a
    // cell typed in draws the table again, which takes every other row as it was.
    constexpr int row_count = 6;
    std::vector<int> cells(row_count, 0);
    const auto table = view_of([&](Context&) {
        note("table")();
        auto column = v_flex().w(100_px);
        for (int row = 0; row < row_count; ++row) {
            const int cell = cells[row];
            column.child(memo(ElementId("row", row), cell, Style().w(100_px).h(20_px).layout,
                              [this, row, cell](Context&) {
                                  note(fmt::format("row {}", row))();
                                  return div().size_full().child(fmt::format("{}:{}", row, cell));
                              }));
        }
        return column;
    });
    const auto blink = make_entity<Number>();
    // The view that holds the table draws it as a block typed in is drawn, laid out in the tree around it,
    // or by its cached view at its size; it draws again at a blink if it shows the blink.
    bool around = false;
    bool holder_blinks = false;
    const auto holder = view_of([&](Context&) -> Element {
        (void)*number;
        auto column = v_flex().w(100_px);
        column.child(around ? laid_out_as_cached(table) : cached(table, Style().w(100_px).h(120_px).layout));
        if (holder_blinks)
            column.child(std::to_string(blink->value));
        return column;
    });
    show([&](Context&) {
        auto root = v_flex().child(cached(holder, Style().w(100_px).h(200_px).layout));
        if (!holder_blinks)
            root.child(std::to_string(blink->value));
        return root;
    });
    noted();

    auto shown = [&] {
        std::vector<std::string> texts;
        for (int row = 0; row < row_count; ++row)
            texts.push_back(fmt::format("{}:{}", row, cells[row]));
        texts.push_back(std::to_string(blink->value));
        return texts;
    };
    // What a blink draws again: the root, which copies the holder and the table in it whole; the holder,
    // which the root copies around and which copies the table whole; or both.
    enum class Blink { Root, Holder, Both };
    int key = 0;
    for (const Blink blinking : {Blink::Root, Blink::Holder, Blink::Both}) {
        for (const bool laid_out_around : {false, true}) {
            for (const bool table_alone : {false, true}) {
                for (const int blinks : {0, 1, 3}) {
                    SCOPED_TRACE(testing::Message()
                                 << "blink " << static_cast<int>(blinking) << ", "
                                 << (laid_out_around ? "laid out around" : "cached") << ", "
                                 << (table_alone ? "the table alone" : "the holder too") << ", " << blinks
                                 << " blinks");
                    holder_blinks = blinking == Blink::Holder;
                    around = laid_out_around;
                    context().root_view().notify();
                    holder.notify();
                    settle();
                    noted();
                    around = false;
                    for (int blink_count = 0; blink_count < blinks; ++blink_count) {
                        blink.update(&Number::set, blink->value + 1);
                        if (blinking == Blink::Both)
                            holder.notify();
                        settle();
                        EXPECT_THAT(noted(), IsEmpty());
                    }
                    // The key draws the table again, by itself in its place or with the holder around it.
                    around = laid_out_around;
                    const int row = ++key % row_count;
                    cells[row] += 1;
                    table.notify();
                    if (!table_alone)
                        number.notify();
                    settle();
                    EXPECT_THAT(noted(), ElementsAre("table", fmt::format("row {}", row)));
                    EXPECT_EQ(texts(), shown());
                }
            }
        }
    }
}

TEST_F(Frames, AFocusMoveDrawsAgainOnlyTheCachedViewsThatAskedWhereTheFocusIs) {
    const auto first = FocusHandle::create(), holder = FocusHandle::create(), second = FocusHandle::create(),
               made = FocusHandle::create();
    bool make_field = false;
    const auto ring = view_of([&](Context&) {
        return note("ring")(),
               div().id("ring").size_full().track_focus(first).focus(Style().bg(rgb(0x00ff00)));
    });
    const auto within = view_of([&](Context&) {
        return note("within")(), div()
                                     .size_full()
                                     .track_focus(holder)
                                     .focus_within(Style().bg(rgb(0x0000ff)))
                                     .child(div().id("inner").size_full().track_focus(second));
    });
    const auto plain =
        view_of([&](Context&) { return note("plain")(), div().size_full().bg(rgb(0xff0000)); });
    // A field that is made and focused while the frame that first shows it is drawn.
    const auto panel = view_of([&](Context& context) -> Element {
        note("panel")();
        if (!make_field)
            return div();
        if (!made.is_focused(context))
            made.focus(context);
        return div().id("field").size_full().track_focus(made).focus(Style().bg(rgb(0xffff00)));
    });
    show([&](Context&) {
        return v_flex().child(boxed(ring)).child(boxed(within)).child(boxed(plain)).child(boxed(panel));
    });
    update([&](Context& context) { first.focus(context); });
    settle();
    EXPECT_EQ(color_at({50, 50}), 0x00ff00);
    noted();

    update([&](Context& context) { second.focus(context); });
    settle();
    EXPECT_THAT(noted(), testing::UnorderedElementsAre("ring", "within"));
    EXPECT_EQ(color_at({50, 50}), 0xffffff);
    EXPECT_EQ(color_at({50, 150}), 0x0000ff);
    EXPECT_EQ(color_at({50, 250}), 0xff0000);

    const auto before = window().frames_presented;
    make_field = true;
    panel.notify();
    settle();
    EXPECT_EQ(color_at({50, 150}), 0xffffff);
    EXPECT_EQ(color_at({50, 350}), 0xffff00);
    // The frame that made the field, and one more for the views that asked before the focus moved.
    EXPECT_EQ(window().frames_presented, before + 2);
    EXPECT_THAT(noted(), ElementsAre("panel", "ring", "within", "panel"));
}

TEST_F(Frames, ACachedViewFollowsAGroupOutsideIt) {
    const auto member = view_of([](Context&) {
        return div().size_full().bg(rgb(0x0000ff)).group_hover("row", Style().bg(rgb(0x00ff00)));
    });
    show([&](Context&) { return div().group("row").size(300_px).child(boxed(member)).child(number_text()); });
    move_mouse({400, 400});
    number.update(&Number::set, 1);
    settle();
    move_mouse({200, 200});
    EXPECT_EQ(color_at({50, 50}), 0x00ff00);
}

TEST_F(Frames, ACachedViewThatOnlyMovedIsCopiedToItsNewPlaceAndShowsWhatItWouldDrawThere) {
    // Rows in a box that clips them, under a gap that grows: each row stands lower, and draws as it did.
    constexpr int count = 12;
    std::vector<Entity<FunctionView>> rows;
    for (int row = 0; row < count; ++row) {
        rows.push_back(view_of([this, row](Context&) -> Element {
            auto line = div()
                            .size_full()
                            .bg(rgb(0x102030 * (row + 1) & 0xffffff))
                            .child(div().w(px(8.0F + 6 * row)).h(10_px).bg(rgb(0xffffff)))
                            .child("row " + std::to_string(row));
            // A listener knows the bounds of its element, where it was drawn.
            if (row == 2)
                line.on_mouse_down(MouseButton::Left, note("row 2"));
            return line;
        }));
    }
    show([&](Context&) {
        auto column = v_flex().w_full().h(300_px).pl(10_px).pr(10_px).overflow_hidden().bg(rgb(0xeeeeee));
        column.child(div().w_full().h(px(static_cast<float>(number->value))).shrink(0));
        for (const auto& row : rows)
            column.child(cached(row, Style().w_full().h(30_px).shrink(0).layout));
        return div().size_full().child(std::move(column));
    });
    number.update(&Number::set, 10);
    settle();
    const Bounds window_area{{0, 0}, {400, 400}};
    for (const int gap : {40, 16, 25}) {
        SCOPED_TRACE(gap);
        number.update(&Number::set, gap);
        settle();
        const std::vector<ElementId> afresh = Window::of(context()).shown.drawn_afresh;
        const auto moved = colors_in(window_area);
        // Drawn afresh in the same place, every row shows the same.
        update([&](Context&) {
            for (const auto& row : rows)
                row.notify();
        });
        settle();
        EXPECT_EQ(Window::of(context()).shown.drawn_afresh.size(), count);
        EXPECT_TRUE(moved == colors_in(window_area));
        // Of those that moved, the one with a listener and the one that the box's edge cut are drawn again;
        // those that lay wholly in view, or out of it before and after, are copied.
        std::vector<int> drawn;
        for (int row = 0; row < count; ++row) {
            if (std::ranges::find(afresh, cached_view_id(rows[row])) != afresh.end())
                drawn.push_back(row);
        }
        EXPECT_THAT(drawn, ElementsAre(2, 9));
        click({50, static_cast<float>(gap) + 65});
        EXPECT_THAT(noted(), ElementsAre("row 2"));
        number.update(&Number::set, 10);
        settle();
    }
}

TEST_F(Frames, CachedViewsInsideADrawingCopiedWhereItsMaskCutsSomeAwayAreFoundWhereTheCopyPutThem) {
    // A column of cells, each a cached view, in a view moved up in a box that clips it: the copy leaves out
    // what the box's edge cuts away whole, the cells at the top, and the cells below them, copied again
    // when the column draws again, show what they showed.
    constexpr int count = 5;
    std::vector<Entity<FunctionView>> cells;
    for (int cell = 0; cell < count; ++cell) {
        cells.push_back(view_of([cell](Context&) -> Element {
            return div()
                .size_full()
                .bg(rgb(0x204060 + 0x280000 * cell))
                .child("cell " + std::to_string(cell));
        }));
    }
    const auto column = view_of([&](Context&) -> Element {
        auto all = v_flex().size_full().bg(rgb(0xffffff));
        for (const auto& cell : cells)
            all.child(cached(cell, Style().w_full().h(40_px).shrink(0).layout));
        return all;
    });
    show([&](Context&) {
        return div().size_full().pt(100_px).child(
            v_flex()
                .w(200_px)
                .h(300_px)
                .pl(10_px)
                .pr(10_px)
                .overflow_hidden()
                .bg(rgb(0xeeeeee))
                .child(div()
                           .w_full()
                           .mt(px(static_cast<float>(number->value)))
                           .shrink(0)
                           .child(cached(column, Style().w_full().h(200_px).shrink(0).layout))));
    });
    number.update(&Number::set, 20);
    settle();
    const Bounds window_area{{0, 0}, {400, 400}};
    for (const int top : {-50, -90}) {
        SCOPED_TRACE(top);
        number.update(&Number::set, top);
        settle();
        // Moved, it was copied.
        EXPECT_THAT(Window::of(context()).shown.drawn_afresh,
                    ::testing::Not(::testing::Contains(cached_view_id(column))));
        column.notify();
        settle();
        const auto copied = colors_in(window_area);
        update([&](Context&) {
            for (const auto& cell : cells)
                cell.notify();
        });
        settle();
        EXPECT_TRUE(copied == colors_in(window_area));
        number.update(&Number::set, 20);
        settle();
    }
}

TEST_F(Frames, ACachedViewThatOnlyMovedIsCopiedWithTheCachedViewsInsideItWhichDrawAgainWhereTheyStandNow) {
    // Rows of two cells each, every one a cached view, under a gap that grows: each row stands lower and is
    // copied there whole; a cell drawn again afterwards, while its row is copied, draws in its new place.
    constexpr int count = 6;
    std::vector<int> tones(2 * count, 1);
    std::vector<Entity<FunctionView>> cells;
    for (int cell = 0; cell < 2 * count; ++cell) {
        cells.push_back(view_of([&tones, cell](Context&) -> Element {
            return div().size_full().bg(rgb(0x203040 * tones[cell] + 0x10 * cell & 0xffffff));
        }));
    }
    std::vector<Entity<FunctionView>> rows;
    for (int row = 0; row < count; ++row) {
        rows.push_back(view_of([&cells, row](Context&) -> Element {
            return h_flex()
                .size_full()
                .bg(rgb(0xffffff))
                .child(cached(cells[2 * row], Style().w(40_px).h(20_px).layout))
                .child(div().w(px(4.0F + 3 * row)).h(20_px))
                .child(cached(cells[2 * row + 1], Style().w(40_px).h(20_px).layout));
        }));
    }
    show([&](Context&) {
        auto column = v_flex().w_full().h(300_px).pl(10_px).pr(10_px).overflow_hidden().bg(rgb(0xeeeeee));
        column.child(div().w_full().h(px(static_cast<float>(number->value))).shrink(0));
        for (const auto& row : rows)
            column.child(cached(row, Style().w_full().h(30_px).shrink(0).layout));
        return div().size_full().child(std::move(column));
    });
    number.update(&Number::set, 10);
    settle();
    const Bounds window_area{{0, 0}, {400, 400}};
    const auto afresh = [&] {
        update([&](Context&) {
            for (const auto& row : rows)
                row.notify();
            for (const auto& cell : cells)
                cell.notify();
        });
        settle();
        return colors_in(window_area);
    };
    const auto drawn_of = [&](const std::vector<Entity<FunctionView>>& views) {
        const std::vector<ElementId>& afresh = Window::of(context()).shown.drawn_afresh;
        return std::ranges::count_if(views, [&](const Entity<FunctionView>& view) {
            return std::ranges::find(afresh, cached_view_id(view)) != afresh.end();
        });
    };
    int tone = 1;
    for (const int gap : {40, 70, 25}) {
        SCOPED_TRACE(gap);
        number.update(&Number::set, gap);
        settle();
        // Each row lay wholly in the box and lies there again: none of them, and none of their cells, is
        // drawn again.
        EXPECT_EQ(drawn_of(rows) + drawn_of(cells), 0);
        const auto moved = colors_in(window_area);
        EXPECT_TRUE(moved == afresh());
        // A cell of a row that moved, drawn again while the drawing around it is copied.
        number.update(&Number::set, gap + 5);
        settle();
        tones[7] = ++tone;
        update([&](Context&) { cells[7].notify(); });
        settle();
        EXPECT_EQ(drawn_of(rows), 0);
        EXPECT_EQ(drawn_of(cells), 1);
        const auto drawn_again = colors_in(window_area);
        EXPECT_TRUE(drawn_again == afresh());
    }
}

TEST_F(Frames, ACachedViewThatMovedIsCopiedWithACachedViewInsideItDrawnAgainAtItsNewPlaceInTheSameFrame) {
    // Rows under a gap that grows, each holding a cell cut by a box of its own and one cut only by the
    // column, and in each cell a dot cut by a box of the cell's: a cell, or a dot two deep, that changes in
    // the frame in which its row moves is drawn again where the copy around it puts it, in its boxes' masks
    // moved with it, while the rest is copied.
    constexpr int count = 6;
    std::vector<int> tones(2 * count, 1);
    std::vector<int> dot_tones(2 * count, 1);
    std::vector<Entity<FunctionView>> dots;
    for (int dot = 0; dot < 2 * count; ++dot) {
        dots.push_back(view_of([&dot_tones, dot](Context&) -> Element {
            return div()
                .size_full()
                .bg(rgb(0x402010 * dot_tones[dot] + 0x20 * dot & 0xffffff))
                .child(div().w(px(3.0F * dot_tones[dot])).h(3_px).bg(rgb(0x000000)));
        }));
    }
    std::vector<Entity<FunctionView>> cells;
    for (int cell = 0; cell < 2 * count; ++cell) {
        cells.push_back(view_of([&tones, &dots, cell](Context&) -> Element {
            return div()
                .size_full()
                .bg(rgb(0x203040 * tones[cell] + 0x10 * cell & 0xffffff))
                .child(div().w(px(6.0F * tones[cell])).h(6_px).bg(rgb(0xffffff)))
                .child(div().ml(3_px).w(9_px).h(7_px).overflow_hidden().child(
                    cached(dots[cell], Style().w(14_px).h(10_px).layout)));
        }));
    }
    std::vector<Entity<FunctionView>> rows;
    for (int row = 0; row < count; ++row) {
        rows.push_back(view_of([&cells, row](Context&) -> Element {
            return h_flex()
                .size_full()
                .bg(rgb(0xffffff))
                .child(div().w(25_px).h(14_px).overflow_hidden().child(
                    cached(cells[2 * row], Style().w(40_px).h(20_px).layout)))
                .child(div().w(px(4.0F + 3 * row)).h(20_px))
                .child(cached(cells[2 * row + 1], Style().w(40_px).h(20_px).layout));
        }));
    }
    show([&](Context&) {
        auto column = v_flex().w_full().h(300_px).pl(10_px).pr(10_px).overflow_hidden().bg(rgb(0xeeeeee));
        column.child(div().w_full().h(px(static_cast<float>(number->value))).shrink(0));
        for (const auto& row : rows)
            column.child(cached(row, Style().w_full().h(30_px).shrink(0).layout));
        return div().size_full().child(std::move(column));
    });
    number.update(&Number::set, 10);
    settle();
    const Bounds window_area{{0, 0}, {400, 400}};
    const auto afresh = [&] {
        update([&](Context&) {
            for (const auto& row : rows)
                row.notify();
            for (const auto& cell : cells)
                cell.notify();
            for (const auto& dot : dots)
                dot.notify();
        });
        settle();
        return colors_in(window_area);
    };
    const auto drawn = [&] {
        const std::vector<ElementId>& afresh = Window::of(context()).shown.drawn_afresh;
        std::vector<std::string> names;
        for (int row = 0; row < count; ++row) {
            if (std::ranges::find(afresh, cached_view_id(rows[row])) != afresh.end())
                names.push_back("row " + std::to_string(row));
        }
        for (int cell = 0; cell < 2 * count; ++cell) {
            if (std::ranges::find(afresh, cached_view_id(cells[cell])) != afresh.end())
                names.push_back("cell " + std::to_string(cell));
            if (std::ranges::find(afresh, cached_view_id(dots[cell])) != afresh.end())
                names.push_back("dot " + std::to_string(cell));
        }
        return names;
    };
    int tone = 1;
    struct Change {
        std::string name;
        std::vector<int>& tones;
        std::vector<Entity<FunctionView>>& views;
        int index;
    };
    const std::vector<Change> changes{{"cell", tones, cells, 6},
                                      {"cell", tones, cells, 7},
                                      {"dot", dot_tones, dots, 6},
                                      {"dot", dot_tones, dots, 7}};
    for (const int gap : {40, 25, 70}) {
        for (const Change& change : changes) {
            const std::string name = change.name + " " + std::to_string(change.index);
            SCOPED_TRACE(testing::Message() << "gap " << gap << ", " << name);
            change.tones[change.index] = ++tone;
            update([&](Context&) {
                number.update(&Number::set, gap);
                change.views[change.index].notify();
            });
            settle();
            EXPECT_THAT(drawn(), ElementsAre(name));
            const auto copied = colors_in(window_area);
            EXPECT_TRUE(copied == afresh());
            number.update(&Number::set, 10);
            settle();
        }
    }
}

}  // namespace
}  // namespace quorbin::test
