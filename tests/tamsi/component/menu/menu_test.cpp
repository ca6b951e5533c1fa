/*
 * Opens menus by right click, key, button and long press, and checks which entry runs, where the
 * menu lies and who has the focus afterwards. Each page is wrapped in a "Files" key context that
 * logs "renamed" for the Rename action and "scrolled" for a wheel event that gets through to it.
 * The focus starts on field, so a menu that closes properly hands it back there. Most tests share
 * the menu built by fill(), whose builds counter tells how often it was made.
 */
#include "tamsi/base/overlay/root.h"
#include "tamsi/base/text/text_view.h"
#include "tamsi/component/init.h"
#include "tamsi/component/menu/context_menu.h"
#include "tamsi/component/menu/dropdown_menu.h"
#include "tamsi/component/menu/native_menu.h"
#include "tamsi/component/menu/popover.h"
#include "tamsi/component/window/window_ext.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

QUORBIN_ACTION(test, Rename);

class Menus : public test::UiTest {
protected:
    Menus() {
        init();
        // The key works only inside the "Files" context, so a menu can show "F2" only if it looks
        // the shortcut up from the page's focus.
        app().bind_keys({{"f2", Rename{}, "Files"}});
    }

    void show_page(std::function<Element()> content) {
        auto view = make_entity<test::FunctionView>([this, content](Context&) {
            return div()
                .size_full()
                .key_context("Files")
                .on_action<Rename>(note("renamed"))
                .on_scroll_wheel(note("scrolled"))
                .child(content());
        });
        open([&](Context& context) { return make_entity<base::Root>(view, context); });
        update([&](Context& context) { context.focus(field); });
    }

    Div field_box() {
        return div().id("field").absolute().left(100_px).top(50_px).w(200_px).h(30_px).track_focus(field);
    }

    // Only "Open" and "More" can be chosen: the label and the disabled "Gone" are skipped. "Open"
    // has both a handler and an action, and choosing it logs just "Open", so the handler wins. The
    // inner "Rename" has no handler and therefore reaches the page as "renamed".
    void fill(PopupMenu& menu, Context& context) {
        ++builds;
        menu.separator()
            .label("File")
            .item(entry("Gone").disabled())
            .item(entry("Open").action(Rename{}))
            .separator()
            .separator();
        menu.submenu(
            PopupMenuItem("More"),
            [&](PopupMenu& inner) {
                inner.item(entry("Deep")).item(PopupMenuItem("Rename").action(Rename{}));
            },
            context);
        menu.separator();
    }
    MenuBuilder builder() {
        return [this](PopupMenu& menu, Context& context) { fill(menu, context); };
    }

    PopupMenuItem entry(std::string label) { return PopupMenuItem(label).on_click(note(label)); }
    Handler<> note(std::string entry) {
        return [this, entry] { log.push_back(entry); };
    }

    FocusHandle field = FocusHandle::create();
    std::vector<std::string> log;
    int builds = 0;
};

TEST_F(Menus, KeysSkipWhatCannotBeChosenAndGoInAndOutOfSubmenus) {
    show_page([&] { return ContextMenu(field_box(), builder()); });
    press("shift-f10");
    EXPECT_EQ(bounds_of("popup-menu").origin, Point(100, 79));
    EXPECT_THAT(texts(), ElementsAre("File", "Gone", "Open", "F2", "More"));

    // With two rows to choose from, three steps down go Open, More and round to Open again.
    press("down down down enter");
    EXPECT_THAT(log, ElementsAre("Open"));
    EXPECT_EQ(context().focused(), field);

    // Up wraps to More, right enters the submenu at Deep, and down reaches Rename. Left returns to
    // More, right enters at Deep again, and up wraps to Rename, which enter dispatches.
    press("shift-f10 up right down left right up enter");
    EXPECT_THAT(log, ElementsAre("Open", "renamed"));
    EXPECT_THAT(texts(), IsEmpty());
    EXPECT_EQ(context().focused(), field);
}

TEST_F(Menus, InACornerItKeepsItsMarginAndOpensSubmenusOnTheOtherSide) {
    show_page([&] {
        // The inner context menu has an empty builder and lets the click through to the outer one,
        // whose menu opens.
        return ContextMenu(
            div().size_full().child(ContextMenu(div().size_full().child(field_box()), [](PopupMenu&) {})),
            builder());
    });
    click({795, 595}, MouseButton::Right);
    const Bounds menu = bounds_of("popup-menu");
    // The click at (795, 595) leaves no room, so the menu is moved back to end 8 px inside the 800
    // by 600 window.
    EXPECT_EQ(menu.bottom_right(), Point(792, 592));
    // The wheel turns outside the open menu, and the final log without "scrolled" shows that the
    // page did not receive it.
    scroll({10, 10}, ScrollDelta::lines(0, -1));

    press("up");
    EXPECT_LT(bounds_of("submenu").right(), menu.left());
    // With the submenu on the left side the arrow keys are mirrored, so left is the key that goes
    // in.
    press("left enter");
    EXPECT_THAT(log, ElementsAre("Deep"));
}

TEST_F(Menus, ADropdownIsBuiltForEachOpeningAndClosesOnAPressOutsideTheChain) {
    show_page([&] {
        return div()
            .flex()
            .child(field_box())
            .child(DropdownButton("split").button(Button("main").label("Go")).dropdown_menu(builder()));
    });
    click(center_of("popup"));
    move_mouse(find_text("More")->center());
    click(find_text("Deep")->center());
    EXPECT_THAT(log, ElementsAre("Deep"));
    EXPECT_EQ(context().focused(), field);

    // A press on the menu's own button closes it and does not open it again, just like a press on
    // empty space. With the first opening this makes three builds.
    for (Point closing : {center_of("popup"), Point(700, 500)}) {
        click(center_of("popup"));
        move_mouse(find_text("More")->center());
        click(closing);
        EXPECT_THAT(texts(), ElementsAre("Go"));
    }
    EXPECT_EQ(builds, 3);
}

TEST_F(Menus, ALongOneScrollsToItsCheckedRow) {
    int count = 20;
    show_page([&] {
        return ContextMenu(field_box(), [&](PopupMenu& menu) {
            for (int index = 0; index < count; ++index)
                menu.item(entry(std::to_string(index)).checked(index == 8));
        });
    });
    press("shift-f10");
    EXPECT_EQ(texts().size(), 20);
    // Twenty rows are shown in full; one more limits the height to 300 and brings in scrolling,
    // which starts at the checked row 8. This second menu is opened over the first, yet escape
    // returns the focus to the field.
    count = 21;
    press("shift-f10");
    EXPECT_EQ(bounds_of("popup-menu").height(), 300);
    EXPECT_EQ(texts().front(), "8");
    press("escape");
    EXPECT_EQ(context().focused(), field);
}

TEST_F(Menus, ALongMenuOfCommandsOpensAtItsFirstWhateverIsChecked) {
    show_page([&] {
        return ContextMenu(field_box(), [&](PopupMenu& menu) {
            menu.options.open_at_checked = false;
            for (int index = 0; index < 22; ++index)
                menu.item(entry(std::to_string(index)).checked(index == 15));
        });
    });
    press("shift-f10");
    EXPECT_EQ(texts().front(), "0");
}

TEST_F(Menus, ANativeMenuDispatchesFromWhereTheFocusWas) {
    show_page([&] { return field_box(); });
    update([](Context& context) {
        NativeMenu().submenu("File", NativeMenu().menu("Rename", Rename{})).show({400, 300}, context);
    });
    // Right is needed to enter "File", since its Rename row is what carries the shortcut and the
    // action.
    press("down right");
    EXPECT_THAT(texts(), Contains("F2"));
    press("enter");
    EXPECT_THAT(log, ElementsAre("renamed"));
    EXPECT_EQ(context().focused(), field);
}

TEST_F(Menus, AreAsWideAsTheirLabelsNeedWhateverOpenedThem) {
    // Being static, the label can be used in the lambdas without a capture.
    static constexpr const char* label = "Download the whole project as a ZIP archive";
    const MenuBuilder wide = [](PopupMenu& menu, Context& context) {
        menu.submenu(
            PopupMenuItem(label),
            [](PopupMenu& inner) { inner.item(PopupMenuItem(std::string(label) + " with its PDF")); },
            context);
    };
    show_page([&] {
        return div().flex().child(ContextMenu(field_box(), wide)).child(DropdownMenu(Button("more"), wide));
    });
    for (auto [opener, button] : {std::pair("field", MouseButton::Right), {"more", MouseButton::Left}}) {
        click(center_of(opener), button);
        const float width = bounds_of("popup-menu").width();
        EXPECT_GT(width, 280) << opener;
        press("down right");
        // The submenu's label is the same text with more added, so a width that follows the label
        // has to be larger than the menu's.
        EXPECT_GT(bounds_of("submenu").width(), width) << opener;
        press("tab");
        EXPECT_FALSE(find("popup-menu")) << opener;
        EXPECT_EQ(context().focused(), field) << opener;
    }
}

// By the time the dialog closes, the menu that had the focus is gone. The dialog therefore has to
// return it to the field, both for a context menu and for one opened by a button.
TEST_F(Menus, ADialogOpenedByAnItemGivesTheFocusBackToWhereTheMenuFoundIt) {
    const MenuBuilder asking = [](PopupMenu& menu) {
        menu.item(PopupMenuItem("Rename").on_click([](Context& context) {
            open_alert_dialog(context, [](AlertDialog& alert, Context&) { alert.title("New name"); });
        }));
    };
    show_page([&] {
        return div()
            .flex()
            .child(ContextMenu(field_box(), asking))
            .child(DropdownMenu(Button("more"), asking));
    });
    for (auto [opener, button] : {std::pair("field", MouseButton::Right), {"more", MouseButton::Left}}) {
        click(center_of(opener), button);
        press("down enter");
        advance(1s);
        EXPECT_THAT(texts(), ElementsAre("New name", "OK")) << opener;
        press("escape");
        advance(1s);
        EXPECT_EQ(context().focused(), field) << opener;
    }
}

TEST_F(Menus, ALongPressOpensOneExceptOnTextThatItSelects) {
    show_page([&] {
        return ContextMenu(
            div().size_full().child(base::text::TextView::markdown("text", "Abstract").selectable(true)),
            builder());
    });
    // A move comes first so that the pointer is at the pressed place. On the selectable text the
    // builder is not even called, while the same gesture on empty space opens the menu.
    auto long_press = [&](Point position) {
        move_mouse(position);
        send(LongPressEvent{position, position, TouchPhase::Started});
        send(LongPressEvent{position, position, TouchPhase::Ended});
    };
    long_press(find_text("Abstract")->origin + Point{10, 10});
    EXPECT_EQ(builds, 0);
    long_press({400, 300});
    EXPECT_TRUE(find("popup-menu"));
}

TEST(PopoverArrow, PointsAtTheTriggerButKeepsOffTheCorners) {
    // The surface spans 100 to 180 across and 100 to 108 down. For the trigger centred at x = 110
    // the arrow's base runs from 104 to 116 and its tip is 6 px out, at 94. On the right side the
    // height of 8 cannot hold a base of 12, so the base shrinks to the whole side with the tip at
    // its middle, 104.
    const Bounds surface{{100, 100}, {80, 8}};
    EXPECT_THAT(arrow_points(surface, {{100, 60}, {20, 20}}, Anchor::TopLeft, 6, 4),
                ElementsAre(Point(104, 100), Point(110, 94), Point(116, 100)));
    EXPECT_THAT(arrow_points(surface, {{200, 0}, {20, 20}}, Anchor::RightCenter, 6, 4),
                ElementsAre(Point(180, 100), Point(186, 104), Point(180, 108)));
}

}  // namespace
}  // namespace quorbin::tamsi
