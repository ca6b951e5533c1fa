/*
 * Moves, presses and scrolls a mouse over small element trees and checks which elements respond.
 * Some tests keep the hitboxes that a frame inserted and ask them about the pointer afterwards;
 * others let listeners write names with `note` and compare their order. Further tests cover the
 * cursor's shape, what a waiting file panel holds back, long presses that claim a gesture, and
 * files dragged in from another program.
 */
#include "platform/task/task.h"
#include "platform/window/window_test.h"

namespace quorbin::test {
namespace {

class Mouse : public WindowTest {
protected:
    /// A square at the window's corner whose hitbox is kept under `name`.
    Canvas area(std::string name, float side, HitboxBehavior behavior = HitboxBehavior::Normal) {
        // Drawing again replaces the hitbox under the same name, so the map follows the latest
        // frame. `name` and `behavior` are captured by copy because the callback runs after `area`
        // has returned.
        return canvas(
                   [=, this](Bounds bounds, Context& context) {
                       hitboxes[name] = context.insert_hitbox(bounds, behavior);
                   },
                   nullptr)
            .absolute()
            .top(0_px)
            .size(side);
    }

    // Names come in the map's alphabetical order, not in paint order, so the expected strings are
    // sorted.
    std::string names_where(bool (Hitbox::*holds)(const Context&) const) {
        std::string names;
        for (const auto& [name, hitbox] : hitboxes)
            names += (hitbox.*holds)(context()) ? name : "";
        return names;
    }

    std::map<std::string, Hitbox> hitboxes;
};

TEST_F(Mouse, HitboxesBlockHoveringAndScrollingSeparatelyAndEndAtTheirMask) {
    show([&](Context&) {
        return div()
            .child(area("a", 400))
            .child(area("b", 300))
            .child(area("c", 200, HitboxBehavior::BlockMouseExceptScroll))
            .child(div().size(100_px).overflow_hidden().child(area("d", 400, HitboxBehavior::BlockMouse)));
    });
    // At 50 "d" blocks everything beneath it, and its parent's clip ends it at 100 although it is
    // 400 wide. At 150 "c" blocks hovering but lets the wheel through to "a" and "b". At 250 two
    // normal hitboxes are both hovered. The far edge is exclusive, so 400 lies outside "a".
    const std::tuple<float, const char*, const char*> cases[] = {
        {50, "d", "d"}, {150, "c", "abc"}, {250, "ab", "ab"}, {400, "", ""}};
    for (auto [at, hovered, scrolled] : cases) {
        move_mouse({at, at});
        EXPECT_EQ(names_where(&Hitbox::is_hovered), hovered) << at;
        EXPECT_EQ(names_where(&Hitbox::should_handle_scroll), scrolled) << at;
    }
    send(MouseExitEvent{{50, 50}});
    EXPECT_EQ(names_where(&Hitbox::is_hovered), "");
}

// Capture runs in paint order and bubbling in reverse, so "over" bubbles first and "under" then
// sees the default already prevented. In the second click "over" stops the event before "under"
// bubbles; no name says "prevented", so that state does not last from one click to the next.
TEST_F(Mouse, ListenersCaptureInPaintOrderAndBubbleBackUntilStopped) {
    bool stops = false;
    auto listening = [&](std::string name) {
        return canvas([&, name](Context& context) {
            context.on_mouse_event<MouseDownEvent>(
                [&, name](const MouseDownEvent&, DispatchPhase phase, Context& context) {
                    note(name + (context.default_prevented() ? " prevented" : ""))();
                    if (phase == DispatchPhase::Bubble)
                        stops ? context.stop_propagation() : context.prevent_default();
                });
        });
    };
    show([&](Context&) { return div().child(listening("under")).child(listening("over")); });
    click({5, 5});
    EXPECT_THAT(noted(), ElementsAre("under", "over", "over", "under prevented"));
    stops = true;
    click({5, 5});
    EXPECT_THAT(noted(), ElementsAre("under", "over", "over"));
}

TEST_F(Mouse, APressGoesToWhatMovedUnderThePointerBeforeTheWindowCaughtUp) {
    bool swapped = false;
    std::vector<std::string> clicked;
    auto item = [&](std::string name) {
        return div().id(name).w(100_px).h(50_px).on_click([&clicked, name] { clicked.push_back(name); });
    };
    const auto list = view_of(
        [&](Context&) { return div().child(item(swapped ? "b" : "a")).child(item(swapped ? "a" : "b")); });
    show([&](Context&) { return div().child(list); });
    move_mouse({10, 10});
    // The items trade places, as a scroll moves them, and the press comes before a frame has shown that.
    swapped = true;
    // Marks the list as changed without drawing it. The press at (10, 10) must then find "b",
    // which now takes the top 50 pixels, although "a" was the item under the pointer in the last
    // frame.
    list.notify();
    send(MouseDownEvent{MouseButton::Left, {10, 10}, {}, 1});
    send(MouseUpEvent{MouseButton::Left, {10, 10}, {}, 1});
    EXPECT_THAT(clicked, ElementsAre("b"));
}

// At 50 the pointer is inside both elements and the inner one decides; at 150 only the outer one
// is left, and at 250 neither, which gives the arrow.
TEST_F(Mouse, TheInnermostCursorWins) {
    show(
        [](Context&) { return div().size(200_px).cursor_text().child(div().size(100_px).cursor_pointer()); });
    for (auto [at, cursor] :
         {std::pair(50.F, CursorStyle::PointingHand), {150, CursorStyle::IBeam}, {250, CursorStyle::Arrow}}) {
        move_mouse({at, at});
        EXPECT_EQ(window().cursor, cursor) << at;
    }
}

TEST_F(Mouse, ThePointerFollowsAltWithoutAFrame) {
    // Inside, a pointer that only holds while Alt is not held, as over a link.
    Hitbox link;
    show([&](Context&) {
        return div()
            .size(200_px)
            .cursor_text()
            .cursor_with_alt(CursorStyle::Crosshair)
            .child(canvas([&](Bounds bounds, Context& context) { link = context.insert_hitbox(bounds); },
                          [&](Bounds, Context& context) {
                              // `link` was set by the canvas's first callback, which runs earlier
                              // in the same frame. While Alt is held this style does not apply, so
                              // at 50 the surrounding element's crosshair shows.
                              context.set_cursor_style(CursorStyle::PointingHand, link, false);
                          })
                       .size(100_px));
    });
    const std::tuple<float, bool, CursorStyle> cases[] = {{150, false, CursorStyle::IBeam},
                                                          {150, true, CursorStyle::Crosshair},
                                                          {50, true, CursorStyle::Crosshair},
                                                          {50, false, CursorStyle::PointingHand}};
    for (auto [at, alt, cursor] : cases) {
        move_mouse({at, at});
        // Counted after the move, so a frame that the move itself causes is not blamed on the
        // change of modifiers.
        const auto frames = window().frames_presented;
        send(ModifiersChangedEvent{{.alt = alt}});
        EXPECT_EQ(window().cursor, cursor) << at << alt;
        EXPECT_EQ(window().frames_presented, frames) << at << alt;
    }
}

TEST_F(Mouse, ASyntheticScrollGoesWhereItIsAimedAndLeavesTheMouseAlone) {
    show([&](Context&) {
        return div().child(area("a", 400)).child(div().size(100_px).occlude().on_scroll_wheel(note("wheel")));
    });
    move_mouse({300, 300});
    // The wheel event finds its target at (50, 50), while the pointer stays at (300, 300), where
    // "a" remains the hovered hitbox.
    update([](Context& context) { context.dispatch_scroll({{50, 50}, ScrollDelta::pixels(0, -5)}); });
    EXPECT_THAT(noted(), ElementsAre("wheel"));
    EXPECT_EQ(context().mouse_position(), (Point{300, 300}));
    EXPECT_EQ(names_where(&Hitbox::is_hovered), "a");
}

// A click into a window while a file panel waits over another would start what the panel's answer then runs
// into; the press and what follows it are dropped, while the wheel still scrolls.
TEST_F(Mouse, WhileAFilePanelWaitsAPressStartsNothingButTheWheelStillScrolls) {
    show([&](Context&) {
        return div()
            .size(200_px)
            .on_mouse_down(MouseButton::Left, note("down"))
            .on_mouse_up(MouseButton::Left, note("up"))
            .on_mouse_move(note("move"))
            .on_scroll_wheel(note("wheel"));
    });
    auto answered = spawn(
        []() -> Task<bool> { co_return (co_await app().prompt_for_new_path({}, "a.pdf")).has_value(); });
    settle();
    ASSERT_EQ(desktop().save_panels.size(), 1u);
    drag({10, 10}, {50, 50});
    scroll({50, 50}, ScrollDelta::pixels(0, -5));
    move_mouse({60, 60});
    // The pointer comes to the press, and hovers after the release.
    EXPECT_THAT(noted(), ElementsAre("move", "wheel", "move"));

    // An answer of no path ends the wait. The click after it gives "down" and "up" once each, so
    // the dropped press was not kept for later.
    desktop().save_panels.front().done(std::nullopt);
    settle();
    click({60, 60});
    EXPECT_THAT(noted(), ElementsAre("down", "up"));
}

// The claim made when the press starts still holds while its end is delivered, so the listener
// reads 7 there; afterwards the owner is back to 0. The end is noted in the bubble phase alone, as
// the listener is called in both phases.
TEST_F(Mouse, AClaimedGestureIsOwnedToItsEnd) {
    show([&](Context&) {
        return canvas([&](Context& context) {
            context.on_mouse_event<LongPressEvent>(
                [&](const LongPressEvent& event, DispatchPhase phase, Context& context) {
                    if (event.phase == TouchPhase::Started)
                        context.claim_gesture(7);
                    else if (phase == DispatchPhase::Bubble)
                        note(std::to_string(context.gesture_owner()))();
                });
        });
    });
    EXPECT_TRUE(send(LongPressEvent{.phase = TouchPhase::Started}));
    send(LongPressEvent{.phase = TouchPhase::Ended});
    EXPECT_THAT(noted(), ElementsAre("7"));
    EXPECT_EQ(context().gesture_owner(), 0);
}

TEST_F(Mouse, FilesFromAnotherProgramAreADragThatEndsWhenDroppedOrWithdrawn) {
    show([&](Context&) {
        return div().size(100_px).on_drop<ExternalPaths>(
            [&](const ExternalPaths& files) { note(files.paths.at(0))(); });
    });
    using enum FileDropEvent::Phase;
    // The drag enters outside the target and then moves onto it. Both endings finish the drag, but
    // only `Dropped` runs the drop handler, so the path is noted once for the two rounds.
    for (auto ending : {Exited, Dropped}) {
        send(FileDropEvent{Entered, {500, 500}, {{"/a.tex"}}});
        send(FileDropEvent{Moved, {50, 50}});
        EXPECT_TRUE(context().active_drag());
        send(FileDropEvent{ending, {50, 50}, {{"/a.tex"}}});
        EXPECT_FALSE(context().active_drag());
    }
    EXPECT_THAT(noted(), ElementsAre("/a.tex"));
}

}  // namespace
}  // namespace quorbin::test
