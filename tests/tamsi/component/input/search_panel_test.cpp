#include "styled_input_fixture.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/view/interaction.h"
#include "tamsi/component/input/search_panel.h"

namespace quorbin::tamsi {
namespace {

using SearchPanelTest = StyledInputFixture;

TEST_F(SearchPanelTest, OpensWithTheSelectionAndStepsRoundTheMatches) {
    show_editor("cat Cat dog cat");
    select({0, 3});
    press("cmd-f");
    EXPECT_TRUE(shows("1/3"));

    for (const auto& [keys, match] :
         {std::pair{"enter", Range{4, 7}}, {"enter enter", {0, 3}}, {"shift-enter", {12, 15}}}) {
        press(keys);
        EXPECT_EQ(selection(), match) << keys;
    }
    // The match at the caret stays the current one.
    click(center_of("case-insensitive"));
    EXPECT_TRUE(shows("2/2"));

    // The query is selected as the panel opens, but not again while it is typed.
    type("do");
    EXPECT_EQ(input->search.query(), "do");
    type("x");
    EXPECT_TRUE(shows("0/0"));

    press("escape");
    EXPECT_TRUE(input->is_focused());
    EXPECT_FALSE(input->interaction().overlay_host);
    EXPECT_EQ(input->value(), "cat Cat dog cat");
}

TEST_F(SearchPanelTest, TypingMakesTheMatchAfterTheCaretCurrentAndShowsIt) {
    std::string text;
    for (int line = 0; line < 400; ++line)
        text += line == 30 || line == 330 ? "a module\n" : fmt::format("line {}\n", line);
    show_editor(text);
    const size_t caret = text.find("line 200");
    select(Range::at(caret));
    press("cmd-f");
    type("module");
    EXPECT_TRUE(shows("2/2"));
    EXPECT_EQ(selection(), Range::at(caret));
    const size_t match = text.rfind("module");
    const auto placed = base::input::laid_out_bounds(*input, {match, match + 6});
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->intersects(bounds_of("field")));
}

TEST_F(SearchPanelTest, CountsEveryMatchOfALongTextThoughTheTextAndTheQueryChangeWhileItSearches) {
    // A long text is searched around the caret first and then whole on a worker, which the test lets finish
    // only after each update: edits and keys in the same update come while the search goes on. What the
    // worker found is drawn in the next frame, which comes at the display's pace.
    const auto drawn = [&] { advance(std::chrono::milliseconds(100)); };
    std::string text;
    for (int line = 0; text.size() < 1'500'000; ++line)
        text += line % 40'000 == 7 ? "a module\n" : fmt::format("line {}\n", line);
    const auto count_before = [&](size_t end) {
        size_t found = 0;
        for (size_t at = text.find("module"); at < end; at = text.find("module", at + 1))
            ++found;
        return found;
    };
    const size_t count = count_before(std::string::npos);
    ASSERT_GE(count, 3u);
    show_editor(text);
    const size_t caret = text.find("line 41000");
    select(Range::at(caret));
    press("cmd-f");
    type("module");
    drawn();
    // The first match after the caret lies beyond the part searched first, and is shown once it is found.
    const size_t next = text.find("module", caret);
    EXPECT_TRUE(shows(fmt::format("{}/{}", count_before(next) + 1, count)));
    EXPECT_EQ(input->search.matcher.current_match(), Range::sized(next, 6));
    const auto placed = base::input::laid_out_bounds(*input, Range::sized(next, 6));
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->intersects(bounds_of("field")));

    // A query typed fast, and the text edited far from the caret, before the search has ended.
    change([&](InputBaseState& state) {
        set_search_query(state, "mod", true);
        set_search_query(state, "modul", true);
        state.change_text(base::input::TextReplacement::ranges({{Range::at(10), "modul "}}), {});
    });
    EXPECT_FALSE(input->search.matcher.is_partial());
    EXPECT_EQ(input->search.matcher.matches().size(), count + 1);

    // Replacing all while the search goes on replaces every match of the text.
    change([&](InputBaseState& state) {
        set_search_query(state, "a module", true);
        EXPECT_EQ(replace_all_search_matches(state, "a part"), count);
    });
    drawn();
    EXPECT_FALSE(input->value().contains("a module"));
    EXPECT_TRUE(shows("0/0"));
}

TEST_F(SearchPanelTest, ReplacesByButtonAndActionButNeverByEnter) {
    show_editor("a b a b a");
    select({0, 1});
    press("cmd-f");
    EXPECT_FALSE(context().dispatch_action_now(ReplaceAll{}));

    click(center_of("replace-mode"));
    type("xy");
    press("enter");
    EXPECT_EQ(input->value(), "a b a b a");
    click(center_of("replace-one"));
    EXPECT_EQ(input->value(), "a b xy b a");

    press("tab cmd-a");
    type("b");
    update([](Context& context) { context.dispatch_action(ReplaceAll{}); });
    EXPECT_EQ(input->value(), "a xy xy xy a");

    // Losing the replace row asks for no new search: the query field keeps its caret.
    customise = [](Input& editor) { editor.read_only(); };
    redraw();
    EXPECT_FALSE(find("replace-mode"));
    EXPECT_FALSE(find("replace-all"));
    type("c");
    EXPECT_EQ(input->search.query(), "bc");
}

TEST_F(SearchPanelTest, SteppingUnfoldsTheMatch) {
    show_editor("begin\nneedle\nend\nafter");
    change([](InputBaseState& state) {
        set_fold_candidates(state, {{0, 3}});
        set_folded(state, 0, true);
    });
    press("cmd-f");
    type("needle");
    ASSERT_TRUE(fold_hiding(*input, 1));
    press("enter");
    EXPECT_FALSE(fold_hiding(*input, 1));
    EXPECT_EQ(selection(), (Range{6, 12}));
}

TEST_F(SearchPanelTest, ReplaceAllLeavesTheFoldsItEditsInsideFolded) {
    // One folded block with matches on its first line and its hidden ones, one without any.
    show_editor("begin pin\npin here\nend\nbegin\nplain\nend\npin after");
    change([](InputBaseState& state) {
        set_fold_candidates(state, {{0, 2}, {3, 5}});
        set_folded(state, 0, true);
        set_folded(state, 3, true);
    });
    const auto folds = [&] { return std::pair(fold_hiding(*input, 1), fold_hiding(*input, 4)); };
    const auto both =
        std::pair(std::optional(base::input::FoldRange{0, 2}), std::optional(base::input::FoldRange{3, 5}));
    change([](InputBaseState& state) {
        set_search_query(state, "pin", true);
        EXPECT_EQ(replace_all_search_matches(state, "needle"), 3);
    });
    EXPECT_EQ(input->value(), "begin needle\nneedle here\nend\nbegin\nplain\nend\nneedle after");
    EXPECT_EQ(folds(), both);
    change([](InputBaseState& state) {
        EXPECT_TRUE(state.replay_history(base::input::HistoryDirection::Undo));
    });
    EXPECT_EQ(input->value(), "begin pin\npin here\nend\nbegin\nplain\nend\npin after");
    EXPECT_EQ(folds(), both);
}

}  // namespace
}  // namespace quorbin::tamsi
