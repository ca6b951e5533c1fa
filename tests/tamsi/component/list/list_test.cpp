/*
 * Covers the row bookkeeping behind lists, then a searchable list, a select and a tree drawn in a
 * test window. The list and select fixtures draw their page once before the entity exists, so
 * their render lambdas fall back to an empty element until the closing redraw(). Input goes in as
 * keys, typing and clicks, and what the delegate or the subscription reports is collected in a
 * log. Comparing the whole log also proves what was not reported.
 */
#include "tamsi/component/list/select.h"
#include "tamsi/component/list/tree.h"
#include "ui_testing/component_test.h"

namespace quorbin::tamsi {
namespace {

using base::IndexPath;
using lists::ListState;
using namespace std::chrono_literals;
using Log = std::vector<std::string>;

TEST(RowsCache, WalksOverEmptySectionsAndRoundTheEnds) {
    using enum lists::RowEntry::Kind;
    // Sections of 2, 0 and 1 items give seven entries, because the empty section gets neither
    // header nor footer. Item {2, 0} is therefore entry 5, counted from zero, yet item 3 of 3.
    lists::RowsCache rows;
    rows.prepare_if_needed({2, 0, 1}, {.item = {10, 24}});
    const auto entries = rows.entries();
    const auto sizes = rows.entry_sizes();
    EXPECT_EQ(*entries, (std::vector<lists::RowEntry>{{SectionHeader, {0}},
                                                      {Entry, {0, 0}},
                                                      {Entry, {0, 1}},
                                                      {SectionFooter, {0}},
                                                      {SectionHeader, {2}},
                                                      {Entry, {2, 0}},
                                                      {SectionFooter, {2}}}));
    EXPECT_EQ((*sizes)[0], Size{});
    EXPECT_EQ((*sizes)[5], (Size{10, 24}));
    EXPECT_EQ(rows.total_items(), 3u);
    EXPECT_EQ(rows.first_entry_position(), 1u);
    EXPECT_EQ(rows.position_of({2, 0}), 5u);
    EXPECT_EQ(rows.position_of({2, 0, 1}), std::nullopt);
    EXPECT_EQ(rows.item_position_of({2, 0}), 3u);
    EXPECT_EQ(rows.item_position_of({1, 0}), std::nullopt);
    // Preparing again with equal arguments keeps the earlier results: the comparisons are between
    // the pointers themselves, not the rows they lead to.
    rows.prepare_if_needed({2, 0, 1}, {.item = {10, 24}});
    EXPECT_EQ(rows.entries(), entries);
    EXPECT_EQ(rows.entry_sizes(), sizes);

    struct Case {
        std::optional<IndexPath> from;
        IndexPath next, prev;
    };
    // Without a start, next gives the first item and prev the last. From {0, 1} next steps over
    // the empty section to {2, 0}, and from there it wraps to {0, 0}. A path that does not exist,
    // such as {1, 0}, is treated like no start.
    for (const auto& [from, next, prev] : {Case{{}, {0, 0}, {2, 0}},
                                           {IndexPath{0, 1}, {2, 0}, {0, 0}},
                                           {IndexPath{2, 0}, {0, 0}, {0, 1}},
                                           {IndexPath{1, 0}, {0, 0}, {2, 0}}}) {
        EXPECT_EQ(rows.next(from), next);
        EXPECT_EQ(rows.prev(from), prev);
    }
}

// Acts as a data source that records its calls: built counts rendered rows, and a secondary
// confirmation is logged with a trailing "!". Writing to count does not tell the list, so a test
// that wants it noticed has to notify or redraw.
struct Numbers : lists::ListDelegate {
    std::size_t item_count(std::size_t) const override { return count; }
    Element render_item(IndexPath index, bool, Context&) override {
        ++built;
        return div().h(20_px).child("row " + std::to_string(index.row));
    }
    Task<> perform_search(std::string_view query, Context&) override {
        log.push_back("search " + std::string(query));
        return Task<>::ready();
    }
    void confirm(IndexPath index, bool secondary, Context&) override {
        log.push_back(std::to_string(index.row) + (secondary ? "!" : ""));
    }
    void cancel(Context&) override { log.push_back("cancel"); }

    std::size_t count = 10'000;
    std::size_t built = 0;
    Log log;
};

class ListTest : public test::ComponentTest {
protected:
    ListTest() {
        show_in_root([this](Context&) {
            return div().h(300_px).child(list ? Element(lists::List(list)) : Element());
        });
        update([&](Context& context) {
            list = make_entity<ListState>(numbers, context);
            list.update([](ListState& state) { state.searchable = true; });
            context.focus(list->entry_focus_handle());
        });
        redraw();
    }

    std::shared_ptr<Numbers> numbers = std::make_shared<Numbers>();
    Entity<ListState> list;
};

TEST_F(ListTest, IsWorkedFromItsQueryFieldAndDrawsOnlyWhatIsInView) {
    // Enter with nothing selected confirms nothing, and up then wraps to the last of the 10,000
    // rows. At 20 px a row, 300 px hold about fifteen, hence the bound of 20 texts.
    press("enter up");
    EXPECT_TRUE(shows("row 9999"));
    EXPECT_LT(texts().size(), 20u);
    press("cmd-enter escape enter");
    EXPECT_EQ(list->selected_index(), std::nullopt);

    // The query is trimmed before it is searched, so the log holds an empty search and one for
    // "a". The last space leaves the trimmed query as it was and starts no new search.
    type(" a");
    type(" ");
    advance(200ms);
    EXPECT_EQ(list->selected_index(), IndexPath{});
    click(find_text("row 3")->center());
    EXPECT_EQ(numbers->log, (Log{"9999!", "cancel", "search ", "search a", "3"}));
}

TEST_F(ListTest, BuildsOneRowToMeasureAndThoseInView) {
    numbers->count = 3;
    list.update([](ListState& state) { state.notify(); });
    redraw();
    // The count is reset after a first drawing with three rows, so it covers a single redraw: one
    // row built for measuring plus the three in view.
    numbers->built = 0;
    list.update([](ListState& state) { state.notify(); });
    redraw();
    EXPECT_EQ(numbers->built, 4u);
}

TEST_F(ListTest, ASelectionThatIsGoneConfirmsNothing) {
    press("up");
    // The delegate is emptied without a notification, so the first enter meets a selection whose
    // row no longer exists. The second round repeats this after a redraw, with nothing to move to.
    numbers->count = 0;
    press("enter");
    redraw();
    press("down enter");
    EXPECT_EQ(numbers->log, Log{});
}

class SelectTest : public test::ComponentTest {
protected:
    void show_select(std::size_t count, float top, Size window = default_window_size) {
        show_in_root(
            [=, this](Context&) {
                return div().pt(top).w(200_px).child(select ? Element(Select(select, options)) : Element());
            },
            window);
        std::vector<SharedString> items;
        items.reserve(count);
        for (std::size_t number = 0; number < count; ++number)
            items.push_back("item " + std::to_string(number));
        update([&](Context& context) { select = make_entity<SelectState>(items, std::nullopt, context); });
        events = subscribe<SelectEvent>(
            select, [this](const SelectEvent& event) { log.emplace_back(event.value.value_or("none")); });
        redraw();
    }

    void open_list() {
        click(center_of("title"));
        advance(200ms);
    }

    SelectOptions options;
    Entity<SelectState> select;
    Subscription events;
};

TEST_F(SelectTest, ReportsOnlyWhatTheUserChooses) {
    options.cleanable = true;
    show_select(3, 20);
    EXPECT_TRUE(shows("Please select"));
    open_list();
    click(find_text("item 1")->center());
    EXPECT_FALSE(select->is_open());
    EXPECT_TRUE(select->focus_handle().is_focused(context()));

    // Escape drops the highlighted row without reporting it. The next opening starts from "item 1"
    // again, so one step down and enter choose "item 2".
    press("enter down escape");
    EXPECT_FALSE(select->is_open());
    press("enter down enter");
    open_list();
    click({600, 500});
    EXPECT_FALSE(select->is_open());
    EXPECT_EQ(select->selected_index(), 2u);

    // Clearing reports "none" without opening the list, whereas setting the index from code
    // reports nothing.
    click(center_of("clean"));
    EXPECT_FALSE(select->is_open());
    update([&](Context&) { select.update(&SelectState::set_selected_index, 0); });
    EXPECT_EQ(log, (Log{"item 1", "item 2", "none"}));
}

TEST_F(SelectTest, OpensAtTheChoiceAndNeverCoversItsTrigger) {
    show_select(50, 200, {400, 300});
    update([&](Context&) { select.update(&SelectState::set_selected_index, 40); });
    open_list();
    // The neighbours are looked for because the trigger itself shows "item 40" even if the list
    // had opened elsewhere.
    EXPECT_TRUE(shows("item 39") || shows("item 41"));
    // The trigger starts at 200 in a window 300 high, so the list opens above it, ending 6 px
    // short and keeping at least 8 px from the window's top.
    EXPECT_NEAR(bounds_of("list").bottom(), 194, 1);
    EXPECT_GE(bounds_of("list").top(), 8);
    advance(5s);
    EXPECT_FALSE(is_animating());

    update([](Context& context) { context.blur(); });
    EXPECT_FALSE(select->is_open());
}

using TreeTest = test::ComponentTest;

TEST_F(TreeTest, OnlyEnabledRowsHaveMenus) {
    const auto tree = make_entity<base::TreeState>();
    tree.update(&base::TreeState::replace_items,
                std::vector{base::TreeItem("a", "main.tex"), base::TreeItem("b", "locked").disabled(true)});
    show_in_root([&](Context&) {
        auto row = [](std::size_t index, const base::TreeEntry& entry, bool, Context&) {
            return ListItem(index).child(entry.item.label());
        };
        return Tree(tree, row).context_menu(
            [](std::size_t, const base::TreeEntry& entry, PopupMenu& menu, Context&) {
                menu.item(PopupMenuItem("Rename " + std::string(entry.item.label())));
            });
    });
    click(find_text("locked")->center(), MouseButton::Right);
    EXPECT_FALSE(shows("Rename locked"));
    // The click makes this the current row, which is the one the keyboard then opens a menu for.
    click(find_text("main.tex")->center());
    press("shift-f10");
    EXPECT_TRUE(shows("Rename main.tex"));
}

TEST_F(TreeTest, ScrollsWithinTheHeightItIsGiven) {
    const auto tree = make_entity<base::TreeState>();
    constexpr int count = 60;
    std::vector<base::TreeItem> items;
    items.reserve(count);
    for (int index = 0; index < count; ++index)
        items.emplace_back(std::to_string(index), "file " + std::to_string(index));
    tree.update(&base::TreeState::replace_items, std::move(items));
    show_in_root([&](Context&) {
        auto row = [](std::size_t index, const base::TreeEntry& entry, bool, Context&) {
            return ListItem(index).h(20_px).child(entry.item.label());
        };
        return div().id("box").h(200_px).child(Tree(tree, row));
    });
    EXPECT_TRUE(shows("file 0"));
    EXPECT_FALSE(shows("file 59"));
    // Sixty rows of 20 px make 1200 px in a box of 200, so about ten show at a time. Scrolling far
    // past the end stops at the last row, which has to lie inside the box.
    scroll(center_of("box"), ScrollDelta::lines(0, -1000));
    ASSERT_TRUE(shows("file 59"));
    EXPECT_FALSE(shows("file 0"));
    EXPECT_TRUE(bounds_of("box").contains(find_text("file 59")->center()));
}

}  // namespace
}  // namespace quorbin::tamsi
