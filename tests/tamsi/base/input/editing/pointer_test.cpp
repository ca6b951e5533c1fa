/*
 * Sends mouse, wheel, trackpad and touch input to a laid-out editor or field and compares the
 * selections, scroll position and menus that follow. Most positions come from at, which turns a
 * text offset into a window point, so the text must be laid out and in view. The fixed points aim
 * beside or below the text on purpose. Gestures have to be sent in order, from press or start
 * through the moves to the release, since the input keeps drag and touch state between them.
 */
#include "support/strings.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/view/context_menu.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/input/view/interaction.h"

namespace quorbin::tamsi::base::input {
namespace {

using enum MouseButton;

class Pointer : public InputFixture {
protected:
    Pointer() { show(make_editor(context())); }

    // The offset turns negative as the text moves up; this gives the distance from the top as a
    // positive number.
    double scrolled() const { return -scroll_offset(*input).y; }
    float line_height() const { return input->display().last_layout->line_height; }
    // Sends one phase of a trackpad gesture, so a full swipe takes a call each for start, movement
    // and end.
    void swipe(TouchPhase phase, float y) {
        send(ScrollWheelEvent{.position = {400, 300},
                              .delta = ScrollDelta::pixels(0, y),
                              .phase = phase,
                              .has_gesture_phase = true});
    }
};

TEST_F(Pointer, PlacesAndExtends) {
    set("|one two\r\nthree");
    click(at(5));
    EXPECT_EQ(shown(), "one t|wo\r\nthree");
    click(at(1), Left, {.shift = true});
    EXPECT_EQ(shown(), "o|ne t^wo\r\nthree");
    // To the right of the text the caret goes to the end of that line, and below the text to the
    // end of it all.
    click({700, at(0).y});
    EXPECT_EQ(shown(), "one two|\r\nthree");
    click({100, 500});
    EXPECT_EQ(shown(), "one two\r\nthree|");
    click(at(2), Left, {.alt = true});
    EXPECT_EQ(shown(), "on|e two\r\nthree|");
    multi_click(at(2), 3);
    EXPECT_EQ(shown(), "^one two|\r\nthree");

    // Alt with shift drags a column block: from column 1 of the first line to column 3 of the
    // second.
    mouse_down(at(1), Left, {.alt = true, .shift = true});
    move_mouse(at(12));
    mouse_up(at(12));
    EXPECT_EQ(shown(), "o^ne| two\r\nt^hr|ee");

    set("|" + repeat("word ", 200));
    click({790, at(0).y});
    // The end of a wrapped row and the start of the next share one offset. The affinity decides
    // which row the caret is drawn on, and here it must be the first.
    EXPECT_EQ(input->line_end_affinity, Affinity::RowEnd);
    EXPECT_LT(input->display().last_layout->active_caret_bounds.value().origin.y, at(0).y);
}

TEST_F(Pointer, AShakyAltClickStillAddsACaret) {
    set("o|ne two");
    mouse_down(at(5), Left, {.alt = true});
    // A move by one pixel is too small to count as a drag, so the new caret stays.
    move_mouse(at(5) + Point{1, 1}, {.alt = true});
    mouse_up(at(5));
    EXPECT_EQ(shown(), "o|ne t|wo");
}

TEST_F(Pointer, HoldingAltShowsTheCrosshairWithoutAFrameSoAShortcutFindsNoneDue) {
    set("|one two\r\nthree");
    move_mouse(at(5));
    ASSERT_EQ(window().cursor, CursorStyle::IBeam);
    for (const Modifiers held :
         {Modifiers{.control = true}, Modifiers{.control = true, .alt = true}, Modifiers{}}) {
        const auto frames = window().frames_presented;
        send(ModifiersChangedEvent{held});
        EXPECT_EQ(window().cursor, held.alt ? CursorStyle::Crosshair : CursorStyle::IBeam) << held.alt;
        // The cursor shape changes without a new frame being presented.
        EXPECT_EQ(window().frames_presented, frames) << held.alt;
    }
}

TEST_F(Pointer, ADoubleClickDragsByWordsUntilItEndsAnywhere) {
    set("|first other last");
    mouse_down(at(8), Left, {}, 2);
    move_mouse(at(2));
    EXPECT_EQ(shown(), "|first other^ last");
    // The release lies outside the window but still ends the word drag, so the next drag selects
    // by characters.
    mouse_up({-50, -50});
    drag(at(13), at(15));
    EXPECT_EQ(shown(), "first other l^as|t");
}

TEST_F(Pointer, ADragBelowTheInputKeepsScrollingAndSelecting) {
    set("|" + repeat("line\n", 500));
    mouse_down(at(0));
    move_mouse({400, 900});
    advance(160ms);
    // Scrolls about 4 pixels a millisecond, 640 in 160 ms; the tolerance of 64 equals 16 ms of
    // that.
    EXPECT_NEAR(scrolled(), 640, 64);
    EXPECT_GT(input->text().offset_to_row(input->cursor()) * line_height(), 600 + scrolled() - 128);

    mouse_up({400, 900});
    EXPECT_FALSE(input->interaction().drag.auto_scroll.is_active());
    // The fixed end is still at the start of the text, however far the scrolling went.
    EXPECT_EQ(input->selections().active().start, 0u);
}

TEST_F(Pointer, MaskedAndDisabledFields) {
    show(make_input(context(), {.default_value = "a😀bc", .masked = true}));
    // A single line goes by the horizontal position alone, so 100 pixels below is still offset 5,
    // after the four bytes of the emoji.
    click(at(5) + Point{0, 100});
    EXPECT_EQ(shown(), "a😀|bc");
    // A double click takes the masked text whole and so doesn't show where its words end.
    multi_click(at(1), 2);
    EXPECT_EQ(shown(), "^a😀bc|");

    input.update(&InputBaseState::set_disabled, true);
    context().blur();
    settle();
    click(at(1));
    EXPECT_FALSE(input->is_focused());
}

TEST_F(Pointer, ARightClickOpensTheMenuOnRelease) {
    const auto menu = FocusHandle::create();
    std::vector<bool> had_selection;
    update([&](InputBaseState& state) {
        state.interaction().context_menu.handler = [&](InputContextMenuCapabilities can, Point,
                                                       Context& window) {
            had_selection.push_back(can.has_selection);
            // Moves the focus away, as an opened menu would; the selection must still count as
            // focused afterwards.
            window.focus(menu);
        };
    });
    set("^one| two\nthree");
    // Pressing alone opens nothing, and a click inside the selection keeps it. The later click
    // outside moves the caret first, so the handler is told there is no selection.
    mouse_down(at(1), Right);
    EXPECT_TRUE(had_selection.empty());
    mouse_up(at(1), Right);
    EXPECT_EQ(shown(), "^one| two\nthree");
    EXPECT_TRUE(has_selection_focus(*input, context()));

    click(at(5), Right);
    EXPECT_EQ(shown(), "one t|wo\nthree");
    EXPECT_EQ(had_selection, (std::vector{true, false}));
    EXPECT_EQ(input->context_offset, 5u);

    click({10, at(9).y}, Right);
    const auto target = input->interaction().context_menu.target;
    EXPECT_EQ(target.area, ContextMenuTarget::Gutter);
    EXPECT_EQ(target.line, 1u);
}

TEST_F(Pointer, TheKeyboardOpensTheMenuUnderTheCaret) {
    std::vector<Point> points;
    update([&](InputBaseState& state) {
        state.interaction().context_menu.handler = [&](InputContextMenuCapabilities can, Point point,
                                                       Context&) {
            EXPECT_TRUE(can.has_selection);
            points.push_back(point);
        };
    });
    const auto open = [&] {
        bool opened = false;
        UiTest::update([&](Context& window) { opened = input.update(open_context_menu_at_caret, window); });
        return opened;
    };
    set("one ^two| three\nfour");
    EXPECT_TRUE(open());
    ASSERT_EQ(points.size(), 1u);
    // The point is level with the caret at 7 sideways, and between the middles of the first and
    // second rows in height.
    EXPECT_NEAR(points[0].x, at(7).x, 1);
    EXPECT_GT(points[0].y, at(7).y);
    EXPECT_LT(points[0].y, at(14).y);
    EXPECT_EQ(shown(), "one ^two| three\nfour");
    EXPECT_EQ(input->context_offset, 7u);

    update([](InputBaseState& state) { state.set_disabled(true); });
    EXPECT_FALSE(open());
    EXPECT_EQ(points.size(), 1u);
}

TEST_F(Pointer, HoldsTheDiagnosticUnderIt) {
    set("|one two");
    update([](InputBaseState& state) {
        set_diagnostics(state, {{.range = {{0, 0}, {0, 3}}, .message = "bad"}});
    });
    move_mouse(at(1));
    const auto hovered = input->interaction().hovered_diagnostic;
    ASSERT_TRUE(hovered);
    move_mouse(at(2));
    // Another place within the same diagnostic keeps the one already held.
    EXPECT_EQ(input->interaction().hovered_diagnostic, hovered);
    move_mouse(at(6));
    EXPECT_FALSE(input->interaction().hovered_diagnostic);
}

TEST_F(Pointer, TheWheelPassesOnWhatCannotMoveTheText) {
    set("|" + repeat("line\n", 500));
    // The text is at its top and can't go further up, so the wheel event passes to the
    // surroundings.
    scroll({400, 300}, ScrollDelta::lines(0, 3));
    EXPECT_EQ(escaped, 1);
    scroll({400, 300}, ScrollDelta::lines(0, -3));
    EXPECT_EQ(scrolled(), 3 * line_height());
    EXPECT_EQ(escaped, 1);

    show(make_input(context(), {.default_value = repeat("wide ", 100)}));
    scroll(at(1), ScrollDelta::lines(0, -3));
    // Showing the new input reset the count, so this one is new: a vertical wheel can't move a
    // single line.
    EXPECT_EQ(escaped, 1);
    scroll(at(1), ScrollDelta::pixels(-30, 0));
    EXPECT_EQ(scroll_offset(*input), (ScrollOffset{-30, 0}));
}

TEST_F(Pointer, ATrackpadStretchesPastTheStartAndSpringsBack) {
    set("|" + repeat("line\n", 500));
    const float rest = at(0).y;
    swipe(TouchPhase::Started, 0);
    swipe(TouchPhase::Moved, 200);
    EXPECT_GT(at(0).y, rest);
    swipe(TouchPhase::Ended, 0);
    // Time enough for the spring to come to rest, exactly where the text began.
    advance(3s);
    EXPECT_EQ(at(0).y, rest);
    EXPECT_FALSE(is_animating());
    EXPECT_EQ(escaped, 0);
}

class Touch : public Pointer {
protected:
    // Presses at one offset, slides to another and lifts. The menu stays away while the finger is
    // down and appears once it lifts.
    void long_press(size_t from, size_t to) {
        send(LongPressEvent{at(from), at(from), TouchPhase::Started});
        send(LongPressEvent{at(from), at(to), TouchPhase::Moved});
        EXPECT_FALSE(touch_selection(*input).value().menu_shown);
        send(LongPressEvent{at(from), at(to), TouchPhase::Ended});
        EXPECT_TRUE(touch_selection(*input).value().menu_shown);
    }
};

TEST_F(Touch, ALongPressSelectsWordsOrPlacesTheCaret) {
    set("|one   two three");
    // Offset 4 is among the spaces, so there is no word to select and the caret follows the finger
    // to 1. The next press starts inside two and grows by whole words.
    long_press(4, 1);
    EXPECT_EQ(shown(), "o|ne   two three");
    long_press(7, 11);
    EXPECT_EQ(shown(), "one   ^two three|");
    click(at(8));
    EXPECT_TRUE(touch_selection(*input));

    // Escape is used up by ending the touch selection.
    press("escape");
    EXPECT_FALSE(touch_selection(*input));
    EXPECT_EQ(escaped, 0);
}

TEST_F(Touch, AHandlePassesTheOtherButNeverMeetsIt) {
    set("|one two three");
    long_press(5, 5);
    // The finger grabs the handle a little off the caret, and that distance is kept during the
    // drag, so the edge doesn't jump to the finger.
    const Point knob{3, -20};
    input.update(begin_edge_drag, SelectionEdge::Start, at(4) + knob);
    // Offset 7 is where the other edge stands. Meeting it would empty the selection, so two stays
    // selected.
    input.update(update_edge_drag, at(7) + knob);
    EXPECT_EQ(shown(), "one |two^ three");
    input.update(update_edge_drag, at(10) + knob);
    EXPECT_EQ(shown(), "one two^ th|ree");
    // Past the other edge the handles swap roles: the one being dragged is now the end.
    EXPECT_EQ(touch_selection(*input).value().dragging, SelectionEdge::End);
    input.update(end_edge_drag);
    EXPECT_TRUE(touch_selection(*input).value().menu_shown);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
