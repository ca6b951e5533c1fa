/*
 * Pushes notifications into a test window and follows them by stepping a test clock, from
 * appearing to the close handler. Handlers made with note() append to log, so its contents tell
 * which of them ran and in what order. Desktop copies are checked through desktop().notifications
 * and answered through respond(), which plays the part of a click on them.
 */
#include "tamsi/component/notification/notification_list.h"
#include "tamsi/component/window/window_state.h"
#include "ui_testing/component_test.h"

namespace quorbin::tamsi {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// Serves purely as a type to mark notifications with id<Refused>(), so a declaration without a
// definition is enough.
struct Refused;

class NotificationTest : public test::ComponentTest {
protected:
    NotificationTest() {
        show_in_root([](Context&) { return div().size_full(); });
    }

    void push(Notification notification) {
        update([&](Context& context) { push_notification(context, notification); });
    }
    void respond(const std::string& identifier) {
        host.callbacks.notification_response({identifier});
        settle();
    }
    bool is_advancing() const { return WindowState::of(context())->notifications()->is_advancing(); }
};

TEST_F(NotificationTest, StaysFiveSecondsNotCountingTheTimeUnderThePointer) {
    push(Notification("Saved").on_close(note("closed")));
    advance(1400ms);
    EXPECT_EQ(bounds_of("notification").origin, (Point{800 - 16 - 382, 50}));
    EXPECT_EQ(bounds_of("notification").width(), 382);

    move_mouse(center_of("notification"));
    advance(10s);
    move_mouse({5, 5});
    // Time under the pointer is left out: 1400 ms before hovering plus 3950 ms after it is 5350
    // ms, and the card is still at 50. At 5550 ms it is sliding out over the top, and at 5600 ms
    // it is gone. The close handler runs on removal, not when the slide begins.
    advance(3950ms);
    EXPECT_EQ(bounds_of("notification").top(), 50);
    advance(200ms);
    EXPECT_LT(bounds_of("notification").top(), 0);
    EXPECT_THAT(log, ElementsAre());
    advance(50ms);
    EXPECT_FALSE(find("notification"));
    EXPECT_THAT(log, ElementsAre("closed"));
    EXPECT_FALSE(is_advancing());
}

// The second card with the same mark takes the first one's place without running its close
// handler, so "first" is missing from the log.
TEST_F(NotificationTest, AMarkedOneReplacesItsLikeAndCanBeRemoved) {
    push(Notification("Other").autohide(false));
    push(Notification("First").id<Refused>().on_close(note("first")));
    push(Notification("Second").id<Refused>().on_close(note("second")));
    advance(500ms);
    EXPECT_THAT(texts(), ElementsAre("Other", "Second"));
    update([](Context& context) { remove_notification<Refused>(context); });
    advance(2s);
    EXPECT_THAT(texts(), ElementsAre("Other"));
    EXPECT_THAT(log, ElementsAre("second"));
    EXPECT_FALSE(is_advancing());
    EXPECT_FALSE(is_animating());
}

TEST_F(NotificationTest, ShowsTheNewestTenAtTheirPlacements) {
    for (int number = 0; number < 10; ++number)
        push(std::to_string(number));
    // This is the eleventh card, and the limit of ten counts across placements, so "0", the
    // oldest, drops out.
    push(Notification("Low").placement(Anchor::BottomLeft));
    advance(1s);
    EXPECT_EQ(bounds_of("notification").bottom_left(), (Point{16, 600 - 16}));
    move_mouse({600, 70});
    advance(1s);
    EXPECT_EQ(texts().size(), 10u);
    EXPECT_FALSE(shows("0"));
}

TEST_F(NotificationTest, IsDismissedByClicksAlsoAboveADialog) {
    update([](Context& context) {
        open_dialog(context, [](Dialog& dialog, Context&) { dialog.close_button(false); });
    });
    // The right-click case comes last because its card stays, and a leftover "Hello" would make
    // shows() true for a case after it.
    const struct {
        ElementId target;
        MouseButton button;
        bool stays;
        std::size_t clicks;
    } cases[] = {
        {"notification", MouseButton::Left, false, 1},
        {"close", MouseButton::Left, false, 0},
        {"notification", MouseButton::Middle, false, 0},
        {"notification", MouseButton::Right, true, 0},
    };
    for (const auto& expected : cases) {
        log.clear();
        push(Notification("Hello").on_click(note("click")));
        advance(500ms);
        move_mouse(center_of("notification"));
        click(center_of(expected.target), expected.button);
        advance(300ms);
        EXPECT_EQ(shows("Hello"), expected.stays);
        EXPECT_EQ(log.size(), expected.clicks);
    }
}

TEST_F(NotificationTest, AClickOnTheDesktopsCopyClosesOursAndRunsTheHandler) {
    push(Notification("Done").delivery(NotificationDelivery::Both).autohide(false).on_click(note("click")));
    ASSERT_EQ(desktop().notifications.size(), 1u);
    const SystemNotification shown = desktop().notifications[0];
    EXPECT_EQ(shown.title, "Done");
    EXPECT_EQ(shown.body, "");

    // A foreign prefix matches nothing, and the second response to the same identifier finds
    // nothing left to run, so three calls log one click.
    respond("someone-else/" + shown.identifier);
    respond(shown.identifier);
    respond(shown.identifier);
    advance(300ms);
    EXPECT_THAT(log, ElementsAre("click"));
    EXPECT_FALSE(shows("Done"));
    EXPECT_TRUE(desktop().notifications.empty());
}

TEST_F(NotificationTest, RemembersAHundredOfTheDesktopsAndWithdrawsOnlyItsOwnWindows) {
    // This pushes 101, one more than is remembered: the response to number 0 runs nothing, while
    // number 1 still has its handler.
    for (int number = 0; number <= 100; ++number)
        push(Notification("Done")
                 .delivery(NotificationDelivery::System)
                 .on_click(note(std::to_string(number))));
    EXPECT_FALSE(is_advancing());
    const auto shown = desktop().notifications;
    respond(shown[0].identifier);
    respond(shown[1].identifier);
    EXPECT_THAT(log, ElementsAre("1"));

    desktop().notifications.clear();
    push(Notification("No").id<Refused>().delivery(NotificationDelivery::System));
    // The handle is taken before show_in_root() makes another window the current one; removing by
    // mark from there leaves the first window's notification on the desktop.
    const WindowHandle first = context();
    show_in_root([](Context&) { return div(); });
    remove_notification<Refused>(context());
    EXPECT_EQ(desktop().notifications.size(), 1u);
    remove_notification<Refused>(*first.get());
    EXPECT_TRUE(desktop().notifications.empty());
}

}  // namespace
}  // namespace quorbin::tamsi
