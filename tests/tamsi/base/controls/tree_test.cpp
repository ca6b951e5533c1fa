/*
 * Shows a tree whose rows are drawn as short texts, then compares these texts after keys, clicks
 * and direct calls on the state. The fixture's state entity holds the items, the expansion and the
 * selection, and the tree element draws from it. One test builds the flat row list without a
 * window.
 */
#include "platform/entity/global.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/controls/tree/tree.h"
#include "tamsi/base/init.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {
namespace {

using testing::ElementsAre;

TreeItem item(std::string_view name, std::vector<TreeItem> children = {}) {
    return TreeItem(SharedString(name), SharedString(name)).children(std::move(children));
}

class TreeTest : public test::UiTest {
protected:
    TreeTest() {
        init();
        // All folders start collapsed, so the first rows are a, off and z.
        state.update(&TreeState::replace_items,
                     std::vector{item("a", {item("b", {item("c")}), item("d")}),
                                 item("off", {item("x")}).disabled(true), item("z")});
        show([this](Context&) -> Element {
            return div().child(
                Tree(state)
                    .list_style(Style().h(height))
                    .item([](std::size_t, const TreeEntry& entry, TreeEntryState row, Context&) -> Element {
                        // A row reads as one dot per level, the id, then * if selected and ? if it
                        // is the context menu's target. A selected b below a is ".b*". The height
                        // of 20 px is what row() counts on.
                        return div().h(20_px).child(
                            std::string(entry.depth, '.') + std::string(std::string_view(entry.item.id())) +
                            (row.selected ? "*" : "") + (row.context_menu_target ? "?" : ""));
                    }));
        });
        update([&](Context& context) { context.focus(state->focus_handle()); });
    }

    // The middle of a row while the list is unscrolled: row(2) is at y = 50.
    static Point row(int index) { return {50, 20.0F * static_cast<float>(index) + 10}; }

    Entity<TreeState> state = make_entity<TreeState>();
    float height = 200;
};

TEST_F(TreeTest, ArrowsWrapSkipDisabledRowsAndOpenFoldersInTheReadingDirection) {
    // With nothing selected, up starts from the last row. Down then wraps to a, left finds it
    // already closed, the first right opens it and the second changes nothing.
    press("up");
    EXPECT_THAT(texts(), ElementsAre("a", "off", "z*"));
    press("down left right right");
    EXPECT_THAT(texts(), ElementsAre("a*", ".b", ".d", "off", "z"));
    press("up up");
    EXPECT_THAT(texts(), ElementsAre("a", ".b", ".d*", "off", "z"));

    set_global(GlobalLayoutDirection{LayoutDirection::RightToLeft});
    // From right to left, the left key is the one that opens a folder.
    press("up left");
    EXPECT_THAT(texts(), ElementsAre("a", ".b*", "..c", ".d", "off", "z"));
    update([](Context& context) { context.dispatch_action(Confirm{}); });
    EXPECT_THAT(texts(), ElementsAre("a", ".b*", ".d", "off", "z"));
}

TEST_F(TreeTest, AClickSelectsAndTogglesWhileARightPressOnlyMarks) {
    // The click on the disabled row does nothing. The next one selects and opens a, which makes .d
    // the row at index 2 for the right press.
    click(row(1));
    click(row(0));
    click(row(2), MouseButton::Right);
    EXPECT_THAT(texts(), ElementsAre("a*", ".b", ".d?", "off", "z"));
    click({50, 500});
    EXPECT_THAT(texts(), ElementsAre("a*", ".b", ".d", "off", "z"));
}

TEST_F(TreeTest, TheSelectionFollowsItsItemOrGoesWithIt) {
    press("up");
    state.update(&TreeState::toggle_expand, 0U);
    // Opening a puts b and d before z, which moves from index 2 to 4.
    EXPECT_EQ(state->selected_index(), 4U);
    state.update(&TreeState::set_selected_index, 2U);
    // Index 2 is d, which loses its row as a closes, and the selection is cleared rather than
    // passed to a neighbour.
    state.update(&TreeState::toggle_expand, 0U);
    EXPECT_EQ(state->selected_index(), std::nullopt);

    press("up");
    state.update(&TreeState::replace_items, std::vector<TreeItem>());
    press("down right");
    EXPECT_EQ(state->selected_entry(), nullptr);
}

TEST(TreeRows, FindTheFirstRowOfAnIdAndNoneInsideACollapsedItem) {
    const TreeRows rows = TreeRows::of(
        {item("a", {item("b")}).expanded(true), item("shut", {item("inside")}), item("b"), item("z")});
    // The rows are a, b, shut, b, z, so the b inside a is found before the one at the root.
    EXPECT_EQ(rows.index_of("b"), 1U);
    EXPECT_EQ(rows.index_of("z"), 4U);
    EXPECT_EQ(rows.index_of("inside"), std::nullopt);
    EXPECT_EQ(rows.index_of("missing"), std::nullopt);
}

TEST_F(TreeTest, RevealingExpandsFromTheRootDownAndScrolls) {
    std::vector<std::string> expanded;
    const auto events = subscribe<TreeEvent>(
        state, [&](const TreeEvent& event) { expanded.emplace_back(std::string_view(event.id)); });
    height = 40;
    state.update([](TreeState& tree) { tree.reveal_item(SharedString("c")); });
    redraw();
    EXPECT_THAT(expanded, ElementsAre("a", "b"));
    // At 40 px two rows fit, so the list has scrolled by one row to bring c into view.
    EXPECT_THAT(texts(), ElementsAre(".b", "..c"));
}

}  // namespace
}  // namespace quorbin::tamsi::base
