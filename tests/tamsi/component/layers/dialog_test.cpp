/*
 * Checks where dialogs, alert dialogs and the side sheet are placed, what closes them and where
 * the focus goes. The fixture draws a page with one focused control, to which the focus should
 * return when a layer closes. Layers come and go over time, so the tests move the clock in steps
 * and check what holds in between. Handlers write to the shared log, and its order shows which of
 * them ran and when.
 */
#include "tamsi/base/selection/text_selection.h"
#include "tamsi/base/text/text_view.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/window/window_state.h"
#include "ui_testing/component_test.h"

namespace quorbin::tamsi {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class DialogTest : public test::ComponentTest {
protected:
    DialogTest() {
        show_in_root(
            [this](Context&) {
                // A press that gets through to the page is logged, which tells whether a layer let
                // it pass.
                return div()
                    .size_full()
                    .on_any_mouse_down(note("page"))
                    .child(div().size(10_px).track_focus(editor));
            },
            {1000, 800});
        update([&](Context& context) { context.focus(editor); });
    }

    // Moves the clock past the entrance, so bounds read afterwards are the final ones.
    DialogId open_settled(DialogBuilder build = [](Dialog& dialog, Context&) { dialog.title("Title"); }) {
        DialogId id{};
        update([&](Context& context) { id = open_dialog(context, build); });
        advance(300ms);
        return id;
    }

    /// A question with a field, whose OK answers `may_close`.
    void ask() {
        // The comma operator logs the call first and then gives the answer. `may_close` is read
        // when OK is pressed, so a test can change it while the question is open.
        update([&](Context& context) {
            open_alert_dialog(context, [this](AlertDialog& alert, Context&) {
                alert.title("Sure?")
                    .description("It is final.")
                    .show_cancel()
                    .on_close(note("closed"))
                    .child(div().size(20_px).track_focus(field))
                    .on_ok([this] { return log.push_back("ok"), may_close; })
                    .on_cancel([this] { return log.push_back("cancel"), true; });
            });
        });
        advance(300ms);
    }

    bool has_layers() const { return base::Root::of(context())->has_open_layers(); }

    FocusHandle editor = FocusHandle::create().tab_stop(true);
    FocusHandle field = FocusHandle::create().tab_stop(true);
    bool may_close = true;
};

TEST_F(DialogTest, FitsTheWindowAndStacksUnderOneVeil) {
    EXPECT_EQ(open_settled(), DialogId{0});
    // Centred in a window 1000 wide: (1000 - 448) / 2 = 276. The right edge is then 276 + 448 =
    // 724, from which the close button keeps 9.
    EXPECT_EQ(bounds_of("surface"), (Bounds{{276, 80}, {448, 96}}));
    EXPECT_EQ(bounds_of("close").top_right(), (Point{724 - 9, 80 + 9}));
    const auto dimmed = color_at({20, 700});
    EXPECT_NE(dimmed, 0xffffffu);

    EXPECT_EQ(open_settled(), DialogId{1});
    EXPECT_EQ(bounds_of("surface").top(), 96);
    // A second veil would darken this pixel further; the same colour means that there is only one.
    EXPECT_EQ(color_at({20, 700}), dimmed);
    EXPECT_NE(color_at({500, 84}), 0xffffffu) << "the lower dialog lies under the veil";

    press("escape escape");
    EXPECT_TRUE(editor.is_focused(context()));
    advance(300ms);
    EXPECT_FALSE(has_layers());

    resize({400, 300});
    EXPECT_EQ(open_settled([](Dialog& dialog, Context&) {
                  dialog.child(div().id("long").h(1000_px).shrink(0)).footer(div().id("foot").h(20_px));
              }),
              DialogId{2});
    // In the small window the surface keeps 16 on each side: 400 - 32 = 368 wide and 300 - 32 =
    // 268 high, so it ends at 284. The footer stays above that edge while the long content
    // scrolls.
    EXPECT_EQ(bounds_of("surface"), (Bounds{{16, 16}, {368, 268}}));
    EXPECT_LT(bounds_of("foot").bottom(), 284);
    const float top = bounds_of("long").top();
    scroll({200, 100}, ScrollDelta::pixels(0, -50));
    EXPECT_EQ(bounds_of("long").top(), top - 50);
}

TEST_F(DialogTest, OkAsksItsHandlerAndReturnsTheFocusAfterTheExit) {
    ask();
    EXPECT_TRUE(field.is_focused(context()));
    may_close = false;
    click(center_of("ok"));
    may_close = true;
    // Enter acts as OK as well. The first answer was false and left the dialog open; this one is
    // true, so `closed` follows it in the log.
    press("enter");
    EXPECT_FALSE(context().focused());

    // A leaving dialog is deaf.
    click(center_of("ok"));
    press("enter escape");
    EXPECT_THAT(log, ElementsAre("ok", "ok", "closed"));
    // After OK the focus comes back 250 ms after the closing: not yet at 249, but with the next
    // millisecond. By 300 ms the layer is gone too.
    advance(249ms);
    EXPECT_FALSE(editor.is_focused(context()));
    advance(1ms);
    EXPECT_TRUE(editor.is_focused(context()));
    advance(50ms);
    EXPECT_FALSE(has_layers());
    EXPECT_FALSE(is_animating());
}

TEST_F(DialogTest, OnlyTheBackdropOfAnOrdinaryDialogCancels) {
    ask();
    click({20, 700});
    EXPECT_THAT(log, ElementsAre());
    click(center_of("cancel"));
    EXPECT_THAT(log, ElementsAre("cancel", "closed"));
    // Cancelling gives the focus back at once, without the wait that follows OK.
    EXPECT_TRUE(editor.is_focused(context()));

    for (const bool by_button : {false, true}) {
        open_settled();
        // The backdrop begins at 34: a press at 33 leaves the dialog open, while the one at 34
        // below closes it. Neither reaches the page.
        click({20, 33});
        click(center_of("surface"));
        EXPECT_FALSE(editor.is_focused(context()));
        click(by_button ? center_of("close") : Point{20, 34});
        EXPECT_TRUE(editor.is_focused(context()));
    }
    EXPECT_THAT(log, testing::Not(testing::Contains("page")));
}

TEST_F(DialogTest, ADialogOpenedByOkStaysAndInheritsTheFocusToReturn) {
    open_settled([](Dialog& dialog, Context&) {
        dialog.title("First").on_ok([](Context& context) {
            open_alert_dialog(context, [](AlertDialog& alert, Context&) { alert.title("Second"); });
            return true;
        });
    });
    press("enter");
    const FocusHandle button = context().focused();
    // Longer than the 250 ms after which the first dialog would return the focus, which must not
    // be taken from the second.
    advance(400ms);
    EXPECT_FALSE(shows("First"));
    EXPECT_TRUE(shows("Second"));
    EXPECT_EQ(context().focused(), button);

    press("enter");
    // Opens before the second dialog has given the focus back, so the question has to take over
    // the control to return to.
    ask();
    press("escape");
    EXPECT_TRUE(editor.is_focused(context()));
}

TEST_F(DialogTest, WithoutMotionItComesAndGoesAtOnce) {
    app().set_reduce_motion(true);
    update(
        [](Context& context) { open_dialog(context, [](Dialog& dialog, Context&) { dialog.centered(); }); });
    EXPECT_EQ(center_of("surface"), (Point{500, 400}));
    press("enter");
    EXPECT_FALSE(has_layers());
    // The layer leaves without delay, but the focus is checked only after the 250 ms that its
    // return may take after OK.
    advance(250ms);
    EXPECT_TRUE(editor.is_focused(context()));
}

TEST_F(DialogTest, TakesTheFocusBackWhenItsControlDisappears) {
    bool has_field = true;
    open_settled([&](Dialog& dialog, Context&) {
        // Read at each drawing, so the flag and a redraw remove the control that has the focus.
        dialog.child(has_field ? Element(div().track_focus(field)) : Element());
    });
    ASSERT_TRUE(field.is_focused(context()));
    has_field = false;
    redraw();
    // The key closes the dialog only if the focus went back into it when the field vanished.
    press("escape");
    EXPECT_TRUE(editor.is_focused(context()));
    // The builder refers to a local of this test, so the exit is played to its end while that
    // still exists.
    advance(300ms);
}

TEST_F(DialogTest, ATriggerOpensItsContent) {
    show_in_root([](Context&) {
        return Dialog()
            .trigger(div().id("open").size(50_px))
            .width(300)
            .motion(DialogMotion::Entrance)
            .content([](DialogContent& content, Context&) { content.child("Inside"); });
    });
    click(center_of("open"));
    // The entrance begins 4 pixels higher than it ends, at 56 instead of 60.
    EXPECT_EQ(bounds_of("surface").top(), 56);
    advance(200ms);
    EXPECT_TRUE(shows("Inside"));
    EXPECT_EQ(bounds_of("surface").origin, (Point{250, 60}));
}

TEST_F(DialogTest, ASheetSlidesInAndMovesTheNotificationsAside) {
    update([&](Context& context) {
        auto fill = [this](Sheet& sheet, Context&) { sheet.title("Panel").on_close(note("closed")); };
        WindowState::of(context).update(&WindowState::show_sheet, ActiveSheet{fill}, context);
        push_notification(context, "Saved");
    });
    EXPECT_EQ(bounds_of("sheet-content").left(), 750);
    advance(500ms);
    // The sheet slides 100 pixels to the left, from 750 to 650, and is then flush with the right
    // edge: 650 + 350 = 1000. It begins at 34 and fills the rest of the height, 800 - 34 = 766.
    EXPECT_EQ(bounds_of("sheet-content"), (Bounds{{650, 34}, {350, 766}}));
    EXPECT_EQ(bounds_of("notification").right(), 650 - 16);

    // This press is above 34, where the backdrop does not reach, so the sheet stays; the next one
    // is on it.
    click({20, 20});
    EXPECT_TRUE(shows("Panel"));
    click({20, 400});
    EXPECT_FALSE(shows("Panel"));
    EXPECT_THAT(log, ElementsAre("closed"));
    EXPECT_TRUE(editor.is_focused(context()));
}

TEST_F(DialogTest, TakesTheTextSelectionFromThePage) {
    using base::text::TextView;
    const auto select = [&](std::string_view text) {
        const Bounds bounds = find_text(text).value();
        // Starts and ends one pixel inside the text, so the whole line is selected.
        drag(bounds.corner(Anchor::LeftCenter) + Point{1, 0},
             bounds.corner(Anchor::RightCenter) - Point{1, 0});
    };
    show_in_root([](Context&) { return div().p(20_px).child(TextView::markdown("page", "on the page")); });
    select("on the page");
    EXPECT_EQ(base::TextSelection::selected_text(context()), "on the page\n");
    open_settled([](Dialog& dialog, Context&) { dialog.child(TextView::markdown("body", "in the dialog")); });
    // Opening the dialog has already dropped the page's selection, before anything is selected
    // inside.
    EXPECT_EQ(base::TextSelection::selected_text(context()), "");
    select("in the dialog");
    EXPECT_EQ(base::TextSelection::selected_text(context()), "in the dialog\n");
}

}  // namespace
}  // namespace quorbin::tamsi
