/*
 * Drives a confirmation, a text prompt and a form with keys and clicks, and checks the visible
 * texts, the logged calls and the focus. The fixture focuses an element of the root before each
 * test, so that a closing dialog has a place to return the focus to. Time is advanced by 300 ms
 * after a dialog opens or is dismissed, before its state is checked.
 */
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
    // Both rounds passed their key to `note`, but the escaped one must not have run its action.
    EXPECT_THAT(log, ElementsAre("enter"));
}

TEST_F(DialogsTest, APromptOpensSelectedAndKeepsItsTextUntilThatIsAccepted) {
    auto rename = [this](Context& context) {
        prompt_text({"Rename", "main.tex", "name.tex", "Go"}, context, [this](std::string text, Context&) {
            log.push_back(text);
            // The result decides whether the prompt closes: it stays open for "main.tex" and " a"
            // and goes away on " ab".
            return text == " ab";
        });
    };
    update_and_wait(rename);
    press("enter");
    // Typing replaces the selected "main.tex" instead of adding to it. The refused " a" then stays
    // in the field, so the later "b" makes " ab".
    type(" a");
    click(center_of("ok"));
    type("b");
    press("enter");
    advance(300ms);
    EXPECT_THAT(log, ElementsAre("main.tex", " a", " ab"));
    EXPECT_FALSE(shows("Rename"));
    EXPECT_TRUE(editor.is_focused(context()));

    update_and_wait(rename);
    press("escape");
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(editor.is_focused(context()));
}

TEST_F(DialogsTest, AFormWrapsItsDescriptionsAndLeavesClosingToItsAction) {
    // Lives outside the dialog's builder, which captures it by reference, so that the changes made
    // further down show after a redraw.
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
    // The button is still disabled, so this click must log nothing; the single "insert" expected
    // below comes from the second click.
    click(center_of("link-ok"));

    actions.enabled = true;
    actions.error = "No such address";
    redraw();
    click(center_of("link-ok"));
    advance(300ms);
    EXPECT_THAT(log, ElementsAre("insert"));
    // The action ran but closed nothing, so the form is still there to show the error until it is
    // cancelled.
    EXPECT_TRUE(shows("No such address"));

    click(center_of("link-cancel"));
    advance(300ms);
    EXPECT_THAT(texts(), ElementsAre());
}

}  // namespace
}  // namespace quorbin::application
