/*
 * Checks what init sets up for an app, namely the reduced motion flag and the named actions, along
 * with two helpers: the shared state on popovers and touches, and the clamping of a selection to a
 * cell.
 */
#include "support/json.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/global_state.h"
#include "tamsi/base/init.h"
#include "testing/results.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

using BaseLayer = test::UiTest;

TEST_F(BaseLayer, TakesTheDesktopsReduceMotionUnlessOtherCodeHasChosen) {
    app().set_reduce_motion(true);
    init();
    EXPECT_TRUE(app().reduce_motion());

    // A flag that is already true stays so through init, while false gives way to the desktop's
    // setting.
    app().set_reduce_motion(false);
    desktop().chosen_settings.reduce_motion = true;
    init();
    EXPECT_TRUE(app().reduce_motion());
}

TEST_F(BaseLayer, RegistersItsActionsByName) {
    init();
    auto is_ours = [](const ActionType* type) {
        return type->name.starts_with("ui::") || type->name.starts_with("grid_layout::") ||
               type->name.starts_with("number_input::");
    };
    // The count covers the three prefixes together, so an action added or removed under one of
    // them changes it.
    EXPECT_EQ(std::ranges::count_if(registered_actions(), is_ours), 24);
    // Cancel is built despite the unknown field, whereas Confirm refuses even an empty object.
    EXPECT_EQ(test::must(build_action("ui::Cancel", Json::object({{"any", 1}}))), AnyAction(Cancel{}));
    EXPECT_EQ(test::error_of(build_action("ui::Confirm", Json::object())),
              "ui::Confirm cannot be built from JSON");
}

TEST_F(BaseLayer, KnowsWhichPopoversOpenedLaterAndWhenAFingerLastTouched) {
    auto first = GlobalState::register_deferred_popover();
    auto second = GlobalState::register_deferred_popover();
    EXPECT_TRUE(GlobalState::has_deferred_popover_after(first));
    EXPECT_FALSE(GlobalState::has_deferred_popover_after(second));
    // Letting go of the later handle is what ends its registration, so nothing is open after the
    // first any more.
    second.reset();
    EXPECT_FALSE(GlobalState::has_deferred_popover_after(first));
    first.reset();
    EXPECT_FALSE(GlobalState::is_in_deferred_context());

    GlobalState::note_touch();
    // A touch counts for less than a full second: it does at 999 ms and no longer at 1000.
    advance(999ms);
    EXPECT_TRUE(GlobalState::is_touch_press());
    advance(1ms);
    EXPECT_FALSE(GlobalState::is_touch_press());
}

TEST(ConfineToCell, KeepsASelectionInTheCellWhereItBegan) {
    const Bounds cell{{10, 20}, {100, 50}};
    const SelectionEnds selection{{15, 25}, {500, 5}};
    // The cell spans x from 10 to 110 and y from 20 to 70, so an end at (500, 5) is pulled to
    // (110, 20).
    EXPECT_EQ(confine_to_cell({{selection.start, cell}}, cell, selection)->end, Point(110, 20));
    EXPECT_EQ(confine_to_cell({{selection.start, cell}}, std::nullopt, selection), std::nullopt);
    // The recorded start is not that of this selection, which therefore comes back unchanged.
    EXPECT_EQ(confine_to_cell({{{0, 0}, cell}}, std::nullopt, selection), selection);
}

}  // namespace
}  // namespace quorbin::tamsi::base
