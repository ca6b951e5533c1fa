#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/geometry.h"

#include <functional>

namespace quorbin::tamsi::base::input {
namespace {

class Searching : public InputFixture {
protected:
    Searching() { show(make_editor(context())); }

    std::string counter() const { return input->search.matcher.label(); }
};

TEST_F(Searching, StartsFromTheSelectionAndFollowsTheText) {
    set("^ab| AB a");
    press("ctrl-f");
    EXPECT_TRUE(input->search.open);
    EXPECT_EQ(counter(), "1/2");
    // The match that typing makes at the caret is the current one.
    press("end b ctrl-shift-f");
    EXPECT_EQ(counter(), "3/3");
    EXPECT_TRUE(input->search.replace_mode);

    input.update(&InputBaseState::set_readonly, true);
    EXPECT_FALSE(input->search.replace_mode);
    EXPECT_FALSE(input.update(replace_current_search_match, "x"));
    EXPECT_EQ(input.update(replace_all_search_matches, "x"), 0u);

    show(make_textarea(context()));
    press("ctrl-f");
    EXPECT_FALSE(input->search.open);
    EXPECT_EQ(escaped, 1);
}

TEST_F(Searching, ANewQueryStartsAtTheMatchAtTheCaretAndScrollsTo) {
    set("|" + repeat("word\n", 500));
    press("ctrl-end up");
    const size_t caret = input->cursor();
    press("ctrl-home");
    update([&](InputBaseState& state) { set_selected_range_with_direction(state, Range::at(caret)); });
    for (int turn = 0; turn < 20; ++turn)
        scroll({400, 300}, ScrollDelta::lines(0, 100));
    ASSERT_EQ(first_visible_offset(*input), 0u);
    update([](InputBaseState& state) { set_search_query(state, "or", true); });
    EXPECT_EQ(input->search.matcher.current_match(), Range::sized(caret + 1, 2));
    EXPECT_EQ(input->selections().active_range(), Range::at(caret));
    EXPECT_GT(first_visible_offset(*input).value(), caret - 200);

    // After the last match, the last one is current.
    press("ctrl-end");
    input.update(set_search_query, "wo", true);
    EXPECT_EQ(input->search.matcher.current_match(), Range::sized(input->text().size() - 5, 2));
}

TEST_F(Searching, ReplacingMovesOnAndWraps) {
    set("|a1 a2 a3");
    update([](InputBaseState& state) {
        set_search_query(state, "a", true);
        state.search.matcher.next();
    });
    for (const char* text : {"a1 (2 a3", "a1 (2 (3", "(1 (2 (3"}) {
        EXPECT_TRUE(input.update(replace_current_search_match, "("));
        EXPECT_EQ(input->value(), text);
    }
    EXPECT_FALSE(input.update(replace_current_search_match, "("));
}

TEST_F(Searching, ReplaceAllIsOneStepAndLeavesTheViewAlone) {
    const auto text = repeat("é word\n", 500);
    set("|" + text);
    input.update(set_search_query, "word", true);
    update([](InputBaseState& state) { EXPECT_EQ(replace_all_search_matches(state, "sword"), 500u); });
    EXPECT_EQ(input->value(), repeat("é sword\n", 500));
    EXPECT_EQ(first_visible_offset(*input), 0u);
    press("ctrl-z");
    EXPECT_EQ(input->value(), text);
}

TEST_F(Searching, ReplaceAllLeavesTheSelectionsWhereTheAuthorLeftThem) {
    struct Case {
        std::string_view before;
        std::string_view replacement;
        std::string_view after;
    };
    const Case cases[] = {
        {"ab c| ab", "xyz", "xyz c| xyz"}, {"a|b ab", "xyz", "xyz| xyz"},  {"|ab ab", "xyz", "|xyz xyz"},
        {"^ab| ab", "xyz", "^xyz| xyz"},   {"ab |c ab^ d", "", " |c ^ d"}, {"ab ab c|", "x", "x x c|"},
        {"|ab a|b c|", "x", "|x x| c|"},
    };
    const std::function<Entity<InputBaseState>(Context&)> kinds[] = {
        [](Context& context) { return make_editor(context); },
        [](Context& context) { return make_textarea(context); },
        [](Context& context) { return make_input(context); },
    };
    for (const auto& make : kinds) {
        show(make(context()));
        for (const auto& [before, replacement, after] : cases) {
            set(before);
            input.update(set_search_query, "ab", true);
            EXPECT_EQ(input.update(replace_all_search_matches, replacement), 2u);
            EXPECT_EQ(shown(), after) << before;
            press("ctrl-z");
            EXPECT_EQ(shown(), before);
            press("ctrl-shift-z");
            EXPECT_EQ(shown(), after) << before << " redone";
        }
    }
    // A field drops the tab from the new text, and the caret counts without it.
    set("ab ab c|");
    input.update(set_search_query, "ab", true);
    input.update(replace_all_search_matches, "x\ty");
    EXPECT_EQ(shown(), "xy xy c|");
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
