/*
 * Drives selection across several text views with mouse, keyboard and touch, and checks the text,
 * colours and clipboard that result. The fixture stacks views of 20 pixels a line, so y picks the
 * view or row and x the character. It keeps all hosts in one list and renders from a second, which
 * lets a test reorder or remove a view, redraw, and still inspect the host that went away.
 */
#include "platform/element/scroll_handle.h"
#include "selectable_test.h"

namespace quorbin::tamsi::base::text {
namespace {

using namespace std::chrono_literals;

class WindowSelectionTest : public SelectableTest {
protected:
    /// One view below the other.
    void show_views(std::initializer_list<const char*> texts) {
        for (const char* text : texts)
            views.push_back(std::make_shared<TestHost>(text));
        // Copies the pointers only; both lists refer to the same hosts.
        shown = views;
        show_text([this] { return div().children(shown, [](const auto& view) { return view->view(); }); });
    }

    void long_press(Point position) {
        send(LongPressEvent{position, position, TouchPhase::Started});
        send(LongPressEvent{position, position, TouchPhase::Ended});
    }

    std::optional<TouchSelectionSnapshot> touch() { return TextSelection::touch_selection(context()); }

    std::vector<std::shared_ptr<TestHost>> views;
    std::vector<std::shared_ptr<TestHost>> shown;
};

TEST_F(WindowSelectionTest, ADragAcrossViewsIsCopiedInPaintOrderWithoutBlankParts) {
    show_views({"first one", "  ", "the third", "not this"});
    // Drags upwards, from after "the" in the third view to after "first" in the first. The spans
    // are still named in paint order, so the view where the drag ended is the one that begins the
    // selection.
    drag({31, 50}, {51, 10});
    EXPECT_EQ(views[0]->handle.snapshot()->span, SelectionSpan::BeginsHere);
    EXPECT_EQ(views[1]->handle.snapshot()->span, SelectionSpan::PassesThrough);
    EXPECT_EQ(views[2]->handle.snapshot()->span, SelectionSpan::EndsHere);
    // The key comes from the position within the view: 50 - 40 = 10, which is row 0.
    EXPECT_EQ(views[2]->handle.snapshot()->anchor.content_key, 0);
    EXPECT_FALSE(views[3]->handle.snapshot());
    EXPECT_EQ(color_at({55, 1}), 0xffff00);
    EXPECT_EQ(color_at({45, 1}), 0xffffff);
    press("cmd-c");
    // The space at 50 to 60 is selected, as its colour shows, but copying trims it. The blank
    // second view adds no empty line.
    EXPECT_EQ(app().read_clipboard()->text, "one\nthe");

    std::swap(shown[0], shown[2]);
    redraw();
    // The ends stay with their views, so after the swap the selection runs from the end in "the
    // third" down to the one in "first one".
    EXPECT_EQ(selected_text(), " third\nfirst");

    click({150, 300});
    press("cmd-c");
    EXPECT_EQ(selected_text(), "");
    // Copying with nothing selected leaves the clipboard as it was.
    EXPECT_EQ(app().read_clipboard()->text, "one\nthe");
}

TEST_F(WindowSelectionTest, ADragAfterADoubleClickExtendsByWords) {
    show_views({"one two three four"});
    mouse_down({55, 10}, MouseButton::Left, {}, 2);
    EXPECT_EQ(selected_text(), "two");
    move_mouse({85, 10});
    EXPECT_EQ(selected_text(), "two three");
    // The double-clicked word stays selected on whichever side the pointer is, so turning back
    // past it swaps "three" for "one".
    move_mouse({25, 10});
    EXPECT_EQ(selected_text(), "one two");
    move_mouse({45, 10});
    EXPECT_EQ(selected_text(), "two");
    mouse_up({45, 10});
    click({145, 10}, MouseButton::Left, {.shift = true});
    EXPECT_EQ(selected_text(), "two three four");
}

TEST_F(WindowSelectionTest, ShiftExtendsAndATripleClickTakesTheText) {
    show_views({"one two", "three"});
    click({21, 10});
    EXPECT_EQ(selected_text(), "");
    click({21, 30}, MouseButton::Left, {.shift = true});
    EXPECT_EQ(selected_text(), "e two\nth");
    multi_click({25, 10}, 3);
    EXPECT_EQ(selected_text(), "one two");
}

TEST_F(WindowSelectionTest, RemovingTheViewOfAnEndClearsTheSelection) {
    show_views({"one", "two", "three"});
    drag({1, 10}, {21, 50});
    // This view lies between the ends, so the selection survives without it. The first view,
    // removed next, holds an end.
    shown.erase(shown.begin() + 1);
    redraw();
    EXPECT_EQ(selected_text(), "one\nth");
    EXPECT_FALSE(views[1]->handle.snapshot());

    const int clears = views[2]->clears;
    shown.erase(shown.begin());
    redraw();
    EXPECT_EQ(selected_text(), "");
    EXPECT_EQ(views[2]->clears, clears + 1);
    EXPECT_FALSE(is_animating());
}

TEST_F(WindowSelectionTest, OnlyTheActiveScopeIsSelectable) {
    const auto dialog = TextSelectionScopeId::create();
    views = {std::make_shared<TestHost>("window"), std::make_shared<TestHost>("dialog")};
    show_text(
        [&] { return div().child(views[0]->view()).child(text_selection_scope(dialog, views[1]->view())); });
    // The drag ends over the dialog, which is outside the active scope, so only the window's text
    // is taken, up to its end.
    drag({1, 10}, {31, 30});
    EXPECT_EQ(selected_text(), "window");
    update([&](Context& context) { TextSelection::activate_scope(dialog, context); });
    EXPECT_EQ(selected_text(), "");
    drag({31, 30}, {1, 10});
    EXPECT_EQ(selected_text(), "dia");
}

TEST_F(WindowSelectionTest, ADragThatBeginsInATableCellStaysInIt) {
    show_views({"cell\nbelow"});
    // Covers the first row only, so the end of the drag in the second row is held to the end of
    // "cell".
    views[0]->cell = {{0, 0}, {40, 19}};
    drag({11, 10}, {100, 30});
    EXPECT_EQ(selected_text(), "ell");
}

TEST_F(WindowSelectionTest, ADragHeldPastTheEdgeScrollsUntilTheContentEnds) {
    views = {std::make_shared<TestHost>("0\n1\n2\n3\n4\n5\n6\n7\n8\n9")};
    ScrollHandle scroll;
    int wheel_events = 0;
    show_text([&] {
        return div()
            .on_scroll_wheel([&] { ++wheel_events; })
            .child(div().id("list").h(100).overflow_y_scroll().track_scroll(scroll).child(views[0]->view()));
    });
    // Presses in row 1, then holds the pointer 5 pixels above the list's lower edge. Thirty ticks
    // make 480 ms, enough to bring the last of the 200 pixels of text into view.
    mouse_down({1, 30});
    move_mouse({50, 95});
    for (int tick = 0; tick < 30; ++tick)
        advance(16ms);
    EXPECT_EQ(selected_text(), "1\n2\n3\n4\n5\n6\n7\n8\n9");
    const int sent = wheel_events;
    EXPECT_GT(sent, 0);
    advance(1s);
    // At the end of the content the timer must stop sending wheel events, not send ones without
    // effect.
    EXPECT_EQ(wheel_events, sent);
}

TEST_F(WindowSelectionTest, HandlesMoveATouchSelectionButNeverEmptyIt) {
    show_views({"", "one two three"});
    long_press({55, 30});
    ASSERT_EQ(selected_text(), "two");
    ASSERT_TRUE(touch() && touch()->menu_shown);
    EXPECT_EQ(color_at({70, 45}), 0xff0000);

    const Point grip{90, 48};
    const auto move_end_to = [&](float x, TouchPhase phase = TouchPhase::Moved) {
        // The finger starts 20 pixels right of the selection's end, which is at 70, and that
        // distance is kept throughout the drag.
        send(TouchDragEvent{grip, {x + 20, grip.y}, phase});
    };
    move_end_to(70, TouchPhase::Started);
    move_end_to(100);
    EXPECT_EQ(selected_text(), "two th");
    EXPECT_FALSE(touch()->menu_shown);
    // 42 rounds to the start of "two", which would leave nothing selected, so the last range
    // stays.
    move_end_to(42);
    EXPECT_EQ(selected_text(), "two th");
    // Now the end passes the start at 40. The two swap roles, leaving characters 1 to 4 with the
    // finger on the start edge.
    move_end_to(10);
    EXPECT_EQ(selected_text(), "ne ");
    EXPECT_EQ(touch()->dragging, SelectionEdge::Start);
    move_end_to(10, TouchPhase::Ended);
    EXPECT_TRUE(touch()->menu_shown);

    update(TextSelection::select_all);
    EXPECT_EQ(selected_text(), "one two three");
    click({150, 300});
    EXPECT_FALSE(touch());
}

}  // namespace
}  // namespace quorbin::tamsi::base::text
