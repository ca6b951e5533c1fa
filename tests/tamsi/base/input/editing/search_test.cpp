#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/geometry.h"

#include <functional>
#include <random>
#include <ranges>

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

/// A book kept one paragraph a line, as authors who let the editor wrap keep it: statements and their
/// proofs on lines of 800 to 3,000 bytes between the lines that begin and end them, inline formulas, names
/// with accents and dashes, no-break spaces, and "compact" here and there, also where a row may end.
std::string soft_book_lines() {
    std::mt19937 random(36);
    const std::vector<std::string> words{"the",
                                         "of",
                                         "a",
                                         "space",
                                         "compact",
                                         "operator",
                                         "bounded",
                                         "converges",
                                         "$x_{1}$",
                                         "$\\norm{u}$",
                                         "Hölder–Poincaré",
                                         "Größe",
                                         "α",
                                         "(see",
                                         "Lemma\u00a0\\ref{l}).",
                                         "compactness,"};
    std::string text;
    for (int statement = 0; statement < 24; ++statement) {
        text += statement % 3 == 0 ? "\\begin{theorem}\n" : "\\begin{proof}\n";
        const size_t length = 800 + random() % 2200;
        for (const size_t start = text.size(); text.size() - start < length;)
            text += words[random() % words.size()] + (random() % 11 == 0 ? "\u00a0" : " ");
        text += statement % 3 == 0 ? "\n\\end{theorem}\n\n" : "\n\\end{proof}\n\n";
    }
    return text;
}

/// What an editor shows of its text beside the text itself: the starts of its rows, its marks and its folds.
struct Shown {
    std::string text;
    std::vector<size_t> row_starts;
    std::vector<Range> marks;
    std::vector<FoldRange> candidates;
    std::vector<FoldRange> folded;

    bool operator==(const Shown&) const = default;
};

Shown shown_of(const InputBaseState& state, DecorationCollectionId marks) {
    const DisplayMap& map = state.display().display_map;
    Shown shown{
        state.value(), {}, {}, map.folds().candidates().to_vector(), map.folds().folded().to_vector()};
    for (size_t row = 0; row < map.wrapper().row_count(); ++row)
        shown.row_starts.push_back(map.wrapper().row_range(row).start);
    for (const TextDecoration& mark : state.display().decorations.text.list(marks))
        shown.marks.push_back(mark.range);
    return shown;
}

TEST_F(Searching, ReplaceAllLeavesWhatTheSameEditsMadeOneByOneLeave) {
    const std::string text = soft_book_lines();
    const auto prepare = [&](InputBaseState& state) {
        std::vector<TextDecoration> marks;
        for (size_t at = text.find("compact"); at != std::string::npos; at = text.find("compact", at + 1))
            marks.push_back({Range::sized(at + 3, 6), {}});
        for (size_t at = text.find("Größe"); at != std::string::npos; at = text.find("Größe", at + 1))
            marks.push_back({Range::sized(at, 4), {}});
        std::vector<FoldRange> folds;
        for (size_t line = 0; line + 2 < state.text().lines_len(); line += 4)
            folds.push_back({line, line + 2});
        set_fold_candidates(state, std::move(folds));
        set_folded(state, 4, true);
        return state.display().decorations.text.create(std::move(marks), state.text());
    };
    // One editor takes the Replace All; in the other, which shows the same width, each edit is made alone.
    set("|" + text);
    const Entity<InputBaseState> batched = input;
    const DecorationCollectionId batched_marks = batched.update(prepare);
    redraw();
    ASSERT_GT(batched->display().display_map.wrapper().row_count(), 3 * batched->text().lines_len());
    show(make_editor(context()));
    const Entity<InputBaseState> alone = input;
    set("|" + text);
    const DecorationCollectionId alone_marks = alone.update(prepare);
    redraw();
    ASSERT_EQ(shown_of(*alone, alone_marks), shown_of(*batched, batched_marks));

    std::string from = "compact";
    // Longer, shorter, and gone, which joins the words about it.
    for (const std::string to : {"compakt", "cpt", "compactness", ""}) {
        std::vector<Range> matches;
        for (size_t at = alone->value().find(from); at != std::string::npos;
             at = alone->value().find(from, at + from.size()))
            matches.push_back(Range::sized(at, from.size()));
        ASSERT_GT(matches.size(), 100U);
        batched.update([&](InputBaseState& state) {
            set_search_query(state, from, false);
            EXPECT_EQ(replace_all_search_matches(state, to), matches.size());
            // As the frames of an editor in view go on to wrap them, the lines out of view too.
            settle_wrapping(state);
        });
        for (const Range match : matches | std::views::reverse) {
            alone.update([&](InputBaseState& state) {
                state.change_text(TextReplacement::ranges({{match, to}}), {});
            });
        }
        settle();
        EXPECT_EQ(shown_of(*batched, batched_marks), shown_of(*alone, alone_marks)) << from << " to " << to;
        from = to.empty() ? "compact" : to;
    }
}

/// The starts of the rows of each line, counted from the line's start.
std::vector<std::vector<size_t>> rows_of_lines(const InputBaseState& state) {
    const TextWrapper& wrapper = state.display().display_map.wrapper();
    std::vector<std::vector<size_t>> lines(wrapper.line_count());
    for (size_t line = 0; line < lines.size(); ++line) {
        const size_t start = state.text().line_start_offset(line);
        const Range rows = wrapper.buffer_line_to_wrap_row_range(line);
        for (size_t row = rows.start; row < rows.end; ++row)
            lines[line].push_back(wrapper.row_range(row).start - start);
    }
    return lines;
}

// In a long book, a Replace All wraps at once the edited lines in view, which the next frame shows as a fresh
// editor shows them, and the others between frames; the line at the top stays there.
TEST_F(Searching, ReplaceAllInALongBookShowsTheRowsInViewAtOnceAndWrapsTheRestLater) {
    std::string text;
    size_t view_from = 0;
    for (int part = 0; part < 6; ++part) {
        // The view will show the fourth part's statements, between lines left for later.
        if (part == 3)
            view_from = size_t(std::ranges::count(text, '\n'));
        text += soft_book_lines() + repeat("A short line.\n", 700);
    }
    const std::string replaced = replace_all(text, "compact", "compactness");
    set("|" + replaced);
    redraw();
    const auto fresh = rows_of_lines(*input);

    show(make_editor(context()));
    set("|" + text);
    redraw();
    for (int turn = 0; turn < 1000 && top_line(input->display())->line < view_from; ++turn)
        scroll({400, 300}, ScrollDelta::lines(0, -5));
    const size_t top = top_line(input->display())->line;
    ASSERT_LT(top, view_from + 5);
    input.update([](InputBaseState& state) {
        set_search_query(state, "compact", false);
        EXPECT_GT(replace_all_search_matches(state, "compactness"), 600U);
    });
    redraw();
    EXPECT_EQ(top_line(input->display())->line, top);
    const auto now = rows_of_lines(*input);
    ASSERT_EQ(now.size(), fresh.size());
    for (size_t line = top; line < top + 20; ++line)
        EXPECT_EQ(now[line], fresh[line]) << line;
    // The lines out of view wait for later.
    EXPECT_NE(now, fresh);

    advance(1s);
    EXPECT_EQ(rows_of_lines(*input), fresh);
    EXPECT_EQ(top_line(input->display())->line, top);
}

// Undone, a Replace All in a soft-wrapped book with folds shows the book as it was, caret, rows and folds
// included, and redone what it showed after; undone at another width, what a fresh editor shows there.
TEST_F(Searching, UndoingReplaceAllShowsTheBookAsItWasAtAnyWidth) {
    const std::string text = soft_book_lines();
    const auto open_book = [&] {
        set("|" + text);
        input.update([](InputBaseState& state) {
            std::vector<FoldRange> folds;
            for (size_t line = 0; line + 2 < state.text().lines_len(); line += 4)
                folds.push_back({line, line + 2});
            set_fold_candidates(state, std::move(folds));
            set_folded(state, 4, true);
            set_folded(state, 40, true);
        });
        const DecorationCollectionId none = input.update(
            [](InputBaseState& state) { return state.display().decorations.text.create({}, state.text()); });
        redraw();
        return none;
    };
    const DecorationCollectionId none = open_book();
    const Shown before = shown_of(*input, none);
    input.update([](InputBaseState& state) {
        set_search_query(state, "compact", false);
        EXPECT_GT(replace_all_search_matches(state, "kømpäkt–"), 100U);
    });
    // The lines out of view are wrapped between frames.
    advance(1s);
    const Shown after = shown_of(*input, none);
    ASSERT_NE(after.text, before.text);
    press("ctrl-z");
    advance(1s);
    EXPECT_EQ(shown_of(*input, none), before);
    EXPECT_EQ(shown(), "|" + text);
    press("ctrl-shift-z");
    advance(1s);
    EXPECT_EQ(shown_of(*input, none), after);

    resize({430, 600});
    settle();
    press("ctrl-z");
    settle();
    const Shown narrow = shown_of(*input, none);
    ASSERT_GT(narrow.row_starts.size(), before.row_starts.size());
    show(make_editor(context()));
    const DecorationCollectionId fresh = open_book();
    EXPECT_EQ(narrow, shown_of(*input, fresh));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
