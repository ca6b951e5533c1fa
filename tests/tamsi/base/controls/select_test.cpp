/*
 * Drives a select by keyboard and checks which callbacks run and which actions get past it. The
 * select sits in a div that handles the same actions, and the handlers of both write to one log,
 * so its order shows who took a key. The fixture holds the open and disabled flags and passes them
 * in at each draw.
 */
#include "tamsi/base/actions.h"
#include "tamsi/base/controls/select.h"
#include "tamsi/base/init.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

using testing::ElementsAre;

class SelectTest : public test::UiTest {
protected:
    SelectTest() {
        init();
        show([this](Context&) -> Element {
            (void)*open_state;
            return div()
                .on_action<Cancel>(note("outer cancel"))
                .on_action<SelectDown>(note("outer down"))
                .on_action<Confirm>(note("outer confirm"))
                .child(Select("select")
                           .open(is_open)
                           .disabled(is_disabled)
                           .focus_handle(trigger)
                           .content_focus_handle(list)
                           .on_close(note("close"))
                           .on_confirm(note("confirm"))
                           .on_open_change([this](bool open) {
                               // The select is drawn from is_open, so the flag has to be stored
                               // here for a press to open or close it.
                               is_open = open;
                               open_state.notify();
                           })
                           .child(div().track_focus(list)));
        });
        update([&](Context& context) { context.focus_next(); });
    }

    Handler<> note(std::string entry) {
        return [this, entry] { log.push_back(entry); };
    }

    FocusHandle trigger = FocusHandle::create();
    FocusHandle list = FocusHandle::create();
    /// Notifies as the select opens or closes, so that the window draws it with `is_open`.
    struct OpenState : Model {};
    Entity<OpenState> open_state = make_entity<OpenState>();
    bool is_open = false;
    bool is_disabled = false;
    std::vector<std::string> log;
};

TEST_F(SelectTest, KeysOpenTheListAndEscapeClosesItBeforeReachingTheDialog) {
    for (const auto key : {"space", "enter", "cmd-enter", "up"}) {
        SCOPED_TRACE(key);
        log.clear();
        press(key);
        EXPECT_TRUE(is_open);
        EXPECT_EQ(context().focused(), list);
        // While open, enter runs the select's own confirm and down passes to the div. The first
        // escape closes the list and hands focus back to the trigger; only the second reaches the
        // div as a cancel.
        press("enter down escape escape");
        EXPECT_FALSE(is_open);
        EXPECT_EQ(context().focused(), trigger);
        EXPECT_THAT(log, ElementsAre("confirm", "outer down", "close", "outer cancel"));
    }
}

TEST_F(SelectTest, ADisabledOnePassesKeysOnButStillCloses) {
    press("enter");
    is_disabled = true;
    // is_disabled is a plain field that notifies nobody, so the change shows only after a redraw.
    redraw();
    const auto& nodes = accessibility_tree().nodes;
    const auto node = std::ranges::find(nodes, Role::ComboBox, &AccessibilityNode::role);
    ASSERT_NE(node, nodes.end());
    EXPECT_TRUE(node->disabled);
    EXPECT_EQ(node->expanded, true);
    EXPECT_TRUE(node->actions.empty());

    // Enter now passes to the div, yet escape still closes the open list.
    press("enter escape");
    EXPECT_THAT(log, ElementsAre("outer confirm", "close"));
}

}  // namespace
}  // namespace quorbin::tamsi::base
