/*
 * Rests a simulated pointer on controls and checks when their tooltips come, move and go. The
 * fixture draws a row of two buttons with a checkbox and a switch below it, and the drawing reads
 * has_save and shift anew each time. A test changes the page by setting these members and then
 * calling redraw(). Most checks depend on exact amounts of time between a pointer move and the
 * next look.
 */
#include "tamsi/base/actions.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/controls/checkbox.h"
#include "tamsi/component/controls/switch.h"
#include "ui_testing/component_test.h"

namespace quorbin::tamsi {
namespace {

using namespace std::chrono_literals;

class TooltipTest : public test::ComponentTest {
protected:
    TooltipTest() {
        show_in_root([this](Context&) {
            Div row = h_flex().gap(100_px).ml(shift);
            if (has_save)
                row.child(
                    Button("save").icon(Icon(IconName::Check)).tooltip("Save", base::Confirm{}, "Dialog"));
            row.child(Button("undo").label("U").disabled().tooltip("Undo the last change"));
            // The checkbox is given two tooltips, and the later, built one replaces the text
            // "Ignored". The switch shortens its own delay to 50 ms.
            return v_flex()
                .p(100_px)
                .gap(40_px)
                .items_start()
                .child(std::move(row))
                .child(Checkbox("box").tooltip("Ignored").tooltip(
                    [](Context&) { return Tooltip("Custom").build(); }))
                .child(Switch("switch").tooltip("Switch").tooltip_delay(50ms));
        });
    }

    // 700 ms covers the 500 ms delay and leaves 200 ms for the tooltip to finish appearing.
    void rest_on(ElementId control) {
        move_mouse(center_of(control));
        advance(700ms);
    }

    bool has_save = true;
    float shift = 0;
};

TEST_F(TooltipTest, ComesAndGoesAfterItsDelaysWithTheShortcut) {
    move_mouse(center_of("save"));
    advance(499ms);
    EXPECT_FALSE(shows("Save"));
    // 499 + 1 ms reaches the delay of 500 ms. Leaving works the same way with 300 ms: the text is
    // still there at 299 and gone one millisecond later.
    advance(1ms);
    advance(200ms);
    EXPECT_TRUE(shows("Save"));
    EXPECT_TRUE(shows("Enter"));
    EXPECT_LT(bounds_of("tooltip-popup").bottom(), bounds_of("save").top());

    move_mouse({5, 5});
    advance(299ms);
    EXPECT_TRUE(shows("Save"));
    advance(1ms);
    EXPECT_FALSE(shows("Save"));

    move_mouse(center_of("switch"));
    advance(50ms);
    EXPECT_TRUE(shows("Switch"));
}

TEST_F(TooltipTest, WrapsInAWindowTooNarrowForIt) {
    show_in_root(
        [](Context&) {
            return h_flex().child(
                Button("open").tooltip("Open the folder that holds the chapters of this project"));
        },
        {200, 300});
    rest_on("open");
    EXPECT_LE(bounds_of("tooltip-popup").right(), 200);
}

TEST_F(TooltipTest, SlidesAlongARowAndJumpsToAnother) {
    rest_on("save");
    move_mouse(center_of("undo"));
    EXPECT_TRUE(shows("Undo the last change"));
    // The text changes at once, but the popup is still more than 50 px short of the new trigger
    // and needs time to slide there. For the checkbox, in another row, the position is already
    // right without any advance.
    EXPECT_LT(center_of("tooltip-popup").x, center_of("undo").x - 50);
    advance(400ms);
    EXPECT_NEAR(center_of("tooltip-popup").x, center_of("undo").x, 1);

    // Backwards, the new trigger is entered before the old one is left, or the reverse.
    rest_on("save");
    EXPECT_TRUE(shows("Save"));

    move_mouse(center_of("box"));
    EXPECT_TRUE(shows("Custom"));
    EXPECT_NEAR(center_of("tooltip-popup").x, center_of("box").x, 1);
}

TEST_F(TooltipTest, GoesAtOnceWhenItsControlIsPressedMovesOrDisappears) {
    rest_on("save");
    click(center_of("save"));
    EXPECT_FALSE(shows("Save"));
    // The pointer has not left the button since the press, so resting on it longer does not bring
    // the tooltip back.
    rest_on("save");
    EXPECT_FALSE(shows("Save"));

    // A shift of 2 px is enough to close it. In the second change "undo" would move into the place
    // of the missing "save", under the pointer, so the row is also shifted by 300 px.
    for (const auto& change : {std::function<void()>([&] { shift = 2; }),
                               std::function<void()>([&] { has_save = false, shift = 300; })}) {
        move_mouse({5, 5});
        rest_on("save");
        ASSERT_TRUE(shows("Save"));
        change();
        redraw();
        EXPECT_FALSE(shows("Save"));
    }
}

/// A control that is there while its own state says so, drawn as a cached view: it can go in a frame that
/// keeps the window's root and its layers as they were.
struct Removable : View {
    // The flag alone changes nothing on screen; notify() is what gets the cached view drawn again.
    void remove() {
        shown = false;
        notify();
    }

    Element render(Context&) override {
        Div box = div().size_full().p(100_px);
        if (shown)
            box.child(Button("alone").label("A").tooltip("Drawn alone"));
        return box;
    }

    bool shown = true;
};

TEST_F(TooltipTest, NeverComesForAControlGoneFromAViewDrawnAgainAlone) {
    const auto removable = make_entity<Removable>();
    show_in_root(
        [&](Context&) { return div().size_full().child(cached(removable, Style().size(400_px).layout)); });
    rest_on("alone");
    ASSERT_TRUE(shows("Drawn alone"));
    // This point is still inside the 400 px view but off the button, so the first tooltip goes
    // away before the case that matters begins.
    move_mouse({390, 390});
    advance(700ms);
    ASSERT_FALSE(shows("Drawn alone"));

    // The pointer rests on it, and it goes before the tooltip's delay has passed.
    move_mouse(center_of("alone"));
    advance(100ms);
    removable.update(&Removable::remove);
    settle();
    advance(1s);
    EXPECT_FALSE(shows("Drawn alone"));
}

}  // namespace
}  // namespace quorbin::tamsi
