/*
 * Checks who receives keys and presses while a dialog or sheet is open, and in which order closing
 * is reported. Handlers on the surface and on the view beneath it write to the same log, so one
 * list shows both what ran and what was let through. Presses are aimed by coordinates in a window
 * of 800 by 600, where those above the overlay's top edge belong to the view. The last tests cover
 * root plugins, layers and the accessibility tree.
 */
#include "tamsi/base/overlay/dialog.h"
#include "tamsi/base/overlay/focus_trap.h"
#include "tamsi/base/overlay/overlay_test.h"
#include "tamsi/base/overlay/sheet.h"

namespace quorbin::tamsi::base {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Modals : public OverlayTest {
protected:
    Div stop(int index) { return div().size(20_px).track_focus(stops[index].tab_stop(true)); }

    // The view goes on returning the dialog whatever the handlers report, so a test can close it
    // more than once. The guards log before they answer, which tells a refused attempt from one
    // that never came.
    void show_dialog(std::function<Dialog()> make) {
        show_in_root([this, make](Context&) {
            auto guard = [this](std::string name) {
                return [this, name](const ClickEvent&, Context&) {
                    log.push_back(name);
                    return agrees;
                };
            };
            return div()
                .size_full()
                .on_any_mouse_down(note("beneath"))
                .child(make()
                           .focus_handle(stops[0])
                           .overlay(div())
                           .overlay_top(34)
                           .on_ok(guard("ok"))
                           .on_cancel(guard("cancel"))
                           .on_open_change(note("change"))
                           .request_close([this](bool confirmed) {
                               log.push_back(confirmed ? "confirmed" : "declined");
                           })
                           .on_close(note("closed"))
                           .content(div().size(100_px).occlude().child(DialogClose().size(20_px))));
        });
        update([&](Context& context) { context.focus(stops[0]); });
    }

    std::array<FocusHandle, 4> stops{FocusHandle::create(), FocusHandle::create(), FocusHandle::create(),
                                     FocusHandle::create()};
    // Read when a guard runs, so a change needs no redraw.
    bool agrees = true;
};

TEST_F(Modals, TabStartsFromNothingAndStaysInTheInnermostTrap) {
    const auto outer = FocusHandle::create();
    const auto inner = FocusHandle::create();
    show_in_root([&](Context&) {
        return div().child(stop(0)).child(focus_trap(
            div().child(stop(1)).child(focus_trap(div().child(stop(2)).child(stop(3)), "inner", inner)),
            "outer", outer));
    });
    // The first Tab has no focus to start from and takes stop 0, outside both traps. From 1, going
    // back wraps to 3, the last stop within the outer trap, and not to 0. Stop 3 lies in the inner
    // trap as well, so Tab wraps from there to 2, passing over 1, and going back returns to 3.
    for (auto [keys, expected] :
         {std::pair{"tab", 0}, {"tab", 1}, {"shift-tab", 3}, {"tab", 2}, {"shift-tab", 3}}) {
        press(keys);
        EXPECT_EQ(context().focused(), stops[expected]) << expected;
    }
}

TEST_F(Modals, ADialogReportsClosingInOrderUnlessAGuardRefuses) {
    show_dialog([] { return Dialog(); });
    press("tab escape");
    EXPECT_THAT(take_log(), ElementsAre("cancel", "change", "declined", "closed"));
    press("enter");
    EXPECT_THAT(take_log(), ElementsAre("ok", "change", "confirmed", "closed"));

    agrees = false;
    // With the focus gone, the presses below have to find the dialog by position alone.
    update([](Context& context) { context.blur(); });
    click(center_of("dialog-close"));
    // The overlay starts at 34, so this is the first row that asks to cancel. The right button
    // there logs nothing, not even from beneath, while row 20 lies above the overlay and reaches
    // the view.
    click({5, 34});
    click({5, 34}, MouseButton::Right);
    click({5, 20});
    EXPECT_THAT(take_log(), ElementsAre("cancel", "cancel", "beneath"));
}

TEST_F(Modals, AnAlertSwallowsPressesBesideIt) {
    show_dialog([] { return AlertDialog(); });
    // This is beside the content but on the overlay: no cancel is asked for, and the view beneath
    // hears nothing.
    click({5, 100});
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(Modals, AHandleOpensAndClosesItsDialog) {
    DialogHandle handle;
    show_in_root([&](Context&) {
        return div()
            .child(DialogTrigger(div().size(20_px)).handle(handle))
            .child(Dialog().handle(handle).overlay(div()).child("Sure?"));
    });
    click({5, 5});
    EXPECT_THAT(texts(), ElementsAre("Sure?"));
    // The overlay now covers the trigger, so the same point closes the dialog. The press must not
    // work the trigger too, which could open it again.
    click({5, 5});
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(Modals, ASheetAsksToCloseAndPassesEscapeOn) {
    show_in_root([&](Context&) {
        return div()
            .size_full()
            .on_any_mouse_down(note("beneath"))
            .on_key_down(note("key"))
            .child(Sheet()
                       .focus_handle(stops[0])
                       .overlay(div())
                       .overlay_top(30)
                       .request_close(note("request"))
                       .on_close(note("closed")));
    });
    update([&](Context& context) { context.focus(stops[0]); });
    press("escape");
    // Escape went on to the view as "key" after the sheet had reported closing. This press stays
    // with the overlay, and the next one, above 30, misses it.
    click({5, 30});
    click({5, 10});
    EXPECT_THAT(log, ElementsAre("request", "closed", "key", "request", "closed", "beneath"));
}

TEST_F(Modals, PluginsLieOverTheViewAndWrapIt) {
    struct Frame : RootPlugin {
        explicit Frame(Context&) {}
        Element render(Context&) override { return "layer"; }
        Element wrap_root(Element root, Context&) override { return div().p(10_px).child(std::move(root)); }
    };
    Root::register_plugin<Frame>();
    // A second registration of the same type adds nothing: the layer's text appears once, and the
    // root is inset by 10 and not by 20, which leaves 800 - 20 = 780 by 600 - 20 = 580.
    Root::register_plugin<Frame>();
    show_in_root([](Context&) { return "view"; });
    EXPECT_THAT(texts(), ElementsAre("view", "layer"));
    EXPECT_EQ(bounds_of("root"), Bounds({10, 10}, {780, 580}));
    EXPECT_TRUE(Root::of(context())->plugin<Frame>());
}

TEST_F(Modals, AHigherLayerLiesAboveAndScreenReadersHearOfBoth) {
    show_in_root([&](Context&) {
        return div()
            .child(AlertDialog().layer(1).accessibility_label("Delete?").child("upper"))
            .child(Dialog().modal(false).accessibility_label("Files").child("lower"));
    });
    // The layer decides the order, not the place among the children: the alert is the first child
    // but has layer 1.
    EXPECT_THAT(texts(), ElementsAre("lower", "upper"));
    std::vector<std::tuple<Role, std::string, bool>> dialogs;
    for (const AccessibilityNode& node : accessibility_tree().nodes) {
        if (node.role == Role::Dialog || node.role == Role::AlertDialog)
            dialogs.emplace_back(node.role, node.label, node.modal);
    }
    // The alert counts as modal without being told so. The order of the nodes is left open.
    EXPECT_THAT(dialogs, testing::UnorderedElementsAre(std::tuple(Role::AlertDialog, "Delete?", true),
                                                       std::tuple(Role::Dialog, "Files", false)));
}

}  // namespace
}  // namespace quorbin::tamsi::base
