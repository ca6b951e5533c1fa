/*
 * Shows small trees of boxes in a test window, plays pointer, key, wheel and file-drop input at
 * them and checks what handlers, styles and layout make of it. Most handlers append short strings
 * to one log in the fixture, and reading it through take_log empties it, so the next expectation
 * sees just what came after. Render closures refer to locals of their test and run again for a new
 * frame, which is how a test changes the tree between frames.
 */
#include "ui_testing/ui_test.h"

namespace quorbin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::uint32_t red = 0xff0000;
constexpr std::uint32_t blue = 0x0000ff;
constexpr std::uint32_t black = 0x000000;
constexpr Point elsewhere{500, 500};

QUORBIN_ACTION(test, Ping);

class Interaction : public test::UiTest {
protected:
    auto note(std::string entry) {
        // The entry is copied into the closure and appended anew at each call. The closure takes
        // no arguments, so it serves clicks, actions, presses and prepaint hooks alike. It holds
        // the fixture by plain pointer and must not outlive it.
        return [this, entry] { log.push_back(entry); };
    }
    std::vector<std::string> take_log() { return std::exchange(log, {}); }

    static AnyView label(std::string text) {
        return make_entity<test::FunctionView>([text](Context&) -> Element { return div().child(text); });
    }

    std::vector<std::string> log;
};

TEST_F(Interaction, AClickNeedsThePressAndTheReleaseOnTheBox) {
    show([&](Context&) -> Element {
        return div().child(
            div()
                .id("box")
                .size(50_px)
                .on_mouse_down(MouseButton::Left, [](Context& context) { context.stop_propagation(); })
                .on_click([&](const ClickEvent& event) {
                    log.push_back(fmt::format("click {}", event.click_count));
                })
                .on_aux_click(note("aux")));
    });
    // One drag presses on the box and releases outside it, the other does the reverse; neither is
    // a click.
    drag({10, 10}, elsewhere);
    drag(elsewhere, {10, 10});
    EXPECT_THAT(take_log(), IsEmpty());
    // The box still gets its clicks although its press handler stops propagation. The middle
    // button goes to the aux handler instead.
    multi_click({10, 10}, 2);
    click({10, 10}, MouseButton::Middle);
    EXPECT_THAT(take_log(), ElementsAre("click 1", "click 2", "aux"));
}

TEST_F(Interaction, TheInnermostFocusableTakesAPressAndThenKeysClickIt) {
    const auto outer = FocusHandle::create();
    application.bind_keys({KeyBinding("p", Ping{}, "Outer")});
    show([&](Context&) -> Element {
        return div()
            .track_focus(outer)
            .key_context("Outer")
            .capture_action<Ping>(note("capture"))
            .on_action<Ping>(note("outer"))
            .child(div()
                       .id("button")
                       .size(50_px)
                       .tab_index(0)
                       .bg(rgb(black))
                       .focus(Style().bg(rgb(red)))
                       .on_click(note("click"))
                       .on_action<Ping>(note("inner")))
            .child(div().id("shy").size(50_px).focusable().on_mouse_down(
                MouseButton::Left, [](Context& context) { context.prevent_default(); }));
    });
    // The press gives the button the focus, and the release elsewhere keeps it from being a click.
    // "shy" could take the focus too, but its handler prevents the default of the press, so the
    // button is still red afterwards.
    mouse_down({10, 10});
    mouse_up(elsewhere);
    click(center_of("shy"));
    EXPECT_EQ(color_at({10, 10}), red);

    // A release of enter with no press before it must not click.
    send(KeyUpEvent{{.key = "enter"}});
    EXPECT_THAT(take_log(), IsEmpty()) << "the press went elsewhere";
    // Enter, shift-enter and space give two clicks between them. Then p runs the root's capture
    // handler first and the button's own handler next; that one takes the action, so the root's
    // plain handler logs nothing.
    press("enter shift-enter space p");
    EXPECT_THAT(take_log(), ElementsAre("click", "click", "capture", "inner"));

    // The root tracks the handle, so a press on its empty part focuses it and the button loses its
    // focus style.
    click(elsewhere);
    EXPECT_TRUE(outer.is_focused(context()));
    EXPECT_EQ(color_at({10, 10}), black);
}

TEST_F(Interaction, HoverPressAndGroupStylesFollowThePointer) {
    show([](Context&) -> Element {
        return div().child(
            h_flex()
                .id("row")
                .group("row")
                .w(200_px)
                .h(50_px)
                .bg(rgb(black))
                .hover(Style().bg(rgb(blue)).w(300_px))
                .active(Style().bg(rgb(red)))
                .child(div().invisible().group_hover("row", Style().visible()).child("close")));
    });
    EXPECT_THAT(texts(), IsEmpty());
    move_mouse({150, 10});
    // x = 250 is outside the row at its own width of 200 and inside it at the hover width of 300,
    // so the hover style must have taken part in layout.
    EXPECT_EQ(color_at({250, 10}), blue);
    EXPECT_THAT(texts(), ElementsAre("close"));
    mouse_down({150, 10});
    // The pointer still hovers while the button is held, and both styles set a background: the
    // active one wins.
    EXPECT_EQ(color_at({150, 10}), red);
    mouse_up({150, 10});
    // The position is still over the row, so the hover has to end because of the event itself, not
    // because of where it points.
    send(MouseExitEvent{{150, 10}});
    EXPECT_EQ(color_at({150, 10}), black);
    EXPECT_EQ(bounds_of("row").width(), 200);
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(Interaction, MovesThatChangeNoStyleDrawNothing) {
    show([](Context&) -> Element { return div().child(div().size(50_px).hover(Style().bg(rgb(red)))); });
    move_mouse({10, 10});
    EXPECT_EQ(color_at({10, 10}), red);
    // Taken once the hover is drawn: the first move needed a new frame, the second stays in the
    // same box and must not.
    const auto frame = context().frame_number();
    move_mouse({20, 20});
    EXPECT_EQ(context().frame_number(), frame);
}

TEST_F(Interaction, HoverIsReportedAlsoWhenTheBoxMovesAway) {
    float top = 0;
    show([&](Context&) -> Element {
        return div().child(div().id("box").top(top).size(50_px).on_hover(
            [&](bool hovered) { log.push_back(hovered ? "in" : "out"); }));
    });
    move_mouse({10, 10});
    move_mouse({12, 12});
    // The box now spans 100 to 150 while the pointer rests at y = 12, so the redraw alone has to
    // report "out".
    top = 100;
    redraw();
    EXPECT_THAT(take_log(), ElementsAre("in", "out"));
}

TEST_F(Interaction, AnOccludingChildHidesItsParentButIsNotOutsideIt) {
    show([&](Context&) -> Element {
        return div().child(div()
                               .size(100_px)
                               .on_any_mouse_down(note("down"))
                               .on_mouse_down_out(note("outside"))
                               .child(div().size(50_px).occlude()));
    });
    // This lands on the child: the parent gets no press, yet it does not count as outside either.
    // (70, 70) is past the child's 50 pixels but within the parent's 100.
    click({10, 10});
    click({70, 70});
    click(elsewhere);
    EXPECT_THAT(take_log(), ElementsAre("down", "outside"));
}

TEST_F(Interaction, ADraggedValueReachesTheInnermostTargetOfItsType) {
    show([&](Context&) -> Element {
        return div()
            .on_drop<int>(note("outer"))
            .on_drop<ExternalPaths>([&](const ExternalPaths& files) { log.push_back(files.paths.at(0)); })
            .on_drag_move<int>(
                [&](const DragMoveEvent<int>& move) { log.push_back(fmt::format("move {}", move.value)); })
            .child(div()
                       .id("source")
                       .size(50_px)
                       .on_click(note("click"))
                       .on_drag(7, [](int, Point, Context&) { return label("ghost"); }))
            .child(div()
                       .id("target")
                       .size(100_px)
                       .bg(rgb(black))
                       .drag_over<int>(Style().bg(rgb(red)))
                       .on_drop<int>([&](int value) { log.push_back(fmt::format("drop {}", value)); }));
    });
    mouse_down({10, 10});
    // One pixel from the press is too little to begin a drag; the ten pixels of the next move are
    // enough.
    move_mouse({11, 10});
    EXPECT_THAT(texts(), IsEmpty());
    move_mouse({20, 10});
    // The target lies below the source, from y = 50 to 150. The move that began the drag is not
    // reported, hence a single "move 7".
    move_mouse({20, 60});
    EXPECT_THAT(texts(), ElementsAre("ghost"));
    EXPECT_EQ(color_at({90, 140}), red);
    mouse_up({20, 60});
    // The inner target takes the value, so the root's handler for the same type stays silent, and
    // a press that became a drag gives the source no click.
    EXPECT_THAT(take_log(), ElementsAre("move 7", "drop 7"));
    EXPECT_THAT(texts(), IsEmpty());
    EXPECT_EQ(color_at({90, 140}), black);

    // The pointer is over the target again, but that takes ints, so the paths go to the root.
    for (const auto phase : {FileDropEvent::Phase::Entered, FileDropEvent::Phase::Dropped})
        send(FileDropEvent{phase, {20, 60}, {{"/tmp/figure.png"}}});
    EXPECT_THAT(take_log(), ElementsAre("/tmp/figure.png"));
}

TEST_F(Interaction, OnlyTheInnermostTooltipShowsAfterARestAndGoesWithAPress) {
    show([](Context&) -> Element {
        return div()
            .id("outer")
            .tooltip([](Context&) { return label("outer"); })
            .child(div().id("inner").size(20_px).overflow_hidden().tooltip(
                [](Context&) { return label("a long tip"); }));
    });
    move_mouse({10, 10});
    advance(400ms);
    EXPECT_THAT(texts(), IsEmpty());
    advance(200ms);
    ASSERT_THAT(texts(), ElementsAre("a long tip"));
    // The inner box is 20 pixels wide and hides its overflow; the tip must not be confined to it.
    EXPECT_GT(find_text("a long tip")->width(), 40);
    click({10, 10});
    advance(1s);
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(Interaction, TheWheelMovesTheInnerBoxUntilItEndsAndThenTheOuter) {
    const ScrollHandle outer;
    show([&](Context&) -> Element {
        return div()
            .overflow_y_scroll()
            .track_scroll(outer)
            .child(div().id("inner").h(100_px).overflow_y_scroll().child(div().id("content").h(130_px)))
            .child(div().h(1000_px))
            .child(div().id("last").h(40_px))
            .child(div().h(1000_px));
    });
    // The content is 30 pixels higher than the inner box. Of the 50 asked, 30 are used and the
    // other 20 are dropped, not passed to the outer box; the next event finds the inner one at its
    // end and moves the outer.
    scroll({10, 50}, ScrollDelta::pixels(0, -50));
    EXPECT_EQ(bounds_of("content").top(), -30);
    EXPECT_EQ(outer.offset(), Point{});
    scroll({10, 50}, ScrollDelta::pixels(0, -20));
    EXPECT_EQ(outer.offset(), (Point{0, -20}));

    outer.scroll_to_item(2);
    redraw();
    EXPECT_EQ(bounds_of("last").bottom(), 600);
    // The children add up to 100 + 1000 + 40 + 1000 = 2140, so in a height of 600 the lowest
    // offset is 600 - 2140 = -1540. Nothing scrolls sideways, so x returns to 0.
    outer.set_offset({-5, -9999});
    redraw();
    EXPECT_EQ(outer.offset(), (Point{0, -1540}));
}

TEST_F(Interaction, ARequestToBeSeenScrollsEveryBoxAroundIt) {
    bool wanted = true;
    show([&](Context&) -> Element {
        const auto ask = [&](Bounds bounds, Context& context) {
            // Prepaint runs again with later frames; the exchange lets the request go out once.
            if (std::exchange(wanted, false))
                context.request_autoscroll(bounds);
        };
        return div()
            .id("outer")
            .overflow_y_scroll()
            .child(div().h(900_px))
            .child(div()
                       .id("inner")
                       .h(100_px)
                       .overflow_y_scroll()
                       .child(div().h(300_px))
                       .child(div().id("field").h(20_px).on_prepaint(ask)));
    });
    // The field ends at 320 in the inner box, which scrolls by 320 - 100 = 220. Both then end at
    // 1000 in the outer content, and the outer box scrolls by 400 to bring that to 600.
    advance(100ms);
    EXPECT_EQ(bounds_of("field").bottom(), 600);
    EXPECT_EQ(bounds_of("inner").bottom(), 600);
}

TEST_F(Interaction, PrepaintHooksGetTheWholeBoxInOrderAfterItsChildren) {
    std::vector<Bounds> seen;
    const auto record = [&](Bounds bounds) { seen.push_back(bounds); };
    show([&](Context&) -> Element {
        seen.clear();
        log.clear();
        return div().p(5_px).child(div()
                                       .size(40_px)
                                       .p(8_px)
                                       .on_prepaint(record)
                                       .on_prepaint(note("second"))
                                       .child(div().size(0_px).on_prepaint(record)));
    });
    // The child comes first, at 5 + 8 = 13, and is reported although its size is zero. The
    // parent's bounds include its padding.
    EXPECT_THAT(seen, ElementsAre(Bounds{{13, 13}, {}}, Bounds{{5, 5}, {40, 40}}));
    EXPECT_THAT(log, ElementsAre("second"));
}

TEST_F(Interaction, AScreenReaderSeesRolesTextAndActions) {
    show([&](Context&) -> Element {
        return div()
            .child(div().id("save").size(50_px).role(Role::Button).aria_label("Save").on_click(note("click")))
            .child("Ready");
    });
    // A copy, so the iterators found in it stay valid for the checks below.
    const auto nodes = accessibility_tree().nodes;
    const auto button = std::ranges::find(nodes, Role::Button, &AccessibilityNode::role);
    ASSERT_NE(button, nodes.end());
    EXPECT_EQ(button->label, "Save");
    EXPECT_THAT(button->actions, ElementsAre(AccessibilityAction::Click));
    EXPECT_NE(std::ranges::find(nodes, "Ready", &AccessibilityNode::label), nodes.end());
}

}  // namespace
}  // namespace quorbin
