#include "app/common/dialogs.h"
#include "tamsi/component/window/window_ext.h"
#include "ui_testing/component_test.h"

namespace quorbin::application {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class DialogsTest : public test::ComponentTest {
protected:
    DialogsTest() {
        show_in_root([this](Context&) { return div().size_full().track_focus(editor); });
        update([&](Context& context) { context.focus(editor); });
    }

    void update_and_wait(FunctionRef<void(Context&)> change) {
        update(change);
        advance(300ms);
    }

    FocusHandle editor = FocusHandle::create();
};

TEST_F(DialogsTest, AConfirmationActsOnlyWhenConfirmed) {
    for (const std::string key : {"escape", "enter"}) {
        update_and_wait(
            [&](Context& context) { confirm({"Clear?", "All of it.", "Clear", true}, context, note(key)); });
        EXPECT_THAT(texts(), ElementsAre("Clear?", "All of it.", "Cancel", "Clear"));
        press(key);
        advance(300ms);
        EXPECT_THAT(texts(), ElementsAre());
        EXPECT_TRUE(editor.is_focused(context()));
    }
    EXPECT_THAT(log, ElementsAre("enter"));
}

TEST_F(DialogsTest, AFormWrapsItsDescriptionsAndLeavesClosingToItsAction) {
    DialogActions actions{.id = "link", .ok_label = "Insert", .enabled = false};
    update_and_wait([&](Context& context) {
        tamsi::open_dialog(context, [&](tamsi::Dialog& dialog, Context&) {
            dialog
                .child(form_row(
                    "Code check",
                    "Mark unbalanced braces, unpaired environments and undefined references as you type",
                    div().id("control").w_full()))
                .child(dialog_actions(actions, note("insert")));
        });
    });
    EXPECT_EQ(bounds_of("control").width(), 240);
    EXPECT_EQ(bounds_of("control").right(), bounds_of("link-ok").right());
    click(center_of("link-ok"));

    actions.enabled = true;
    actions.error = "No such address";
    redraw();
    click(center_of("link-ok"));
    advance(300ms);
    EXPECT_THAT(log, ElementsAre("insert"));
    EXPECT_TRUE(shows("No such address"));

    click(center_of("link-cancel"));
    advance(300ms);
    EXPECT_THAT(texts(), ElementsAre());
}

}  // namespace
}  // namespace quorbin::application
