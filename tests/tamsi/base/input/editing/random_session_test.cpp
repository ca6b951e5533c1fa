/*
 * Drives an input through seeded random clicks, keys, scrolls, resizes, folds and compositions,
 * and compares the state it keeps up to date edit by edit with results worked out afresh. Small
 * highlighters and a spacer provider supply folds and extra rows that are easy to predict, while a
 * plain recomputation of fonts and folds gives the expected answers. A random test must show its
 * input and set it up before it calls run(), since run() takes the value it finds there as the one
 * that undoing must bring back. Replace All and the font spans have tests of their own with chosen
 * edits, so that a failure there points at one kind of change.
 */
#include "support/strings.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/layout/highlights.h"

#include <random>
#include <ranges>

namespace quorbin::tamsi::base::input {
namespace {

/// Finds a block of four lines at every third line.
struct Blocks final : InputHighlighter {
    std::string_view language() const override { return "blocks"; }
    void update(const HighlighterUpdate&) override {}
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver&) override { return {{range}}; }
    // Ignores the edited range and hands back the folds of the whole text, so folds far from the
    // edit are reported again as well.
    std::vector<FoldRange> fold_ranges_for_edit(Range, const Rope& text) override {
        return fold_ranges(text);
    }
    std::vector<FoldRange> fold_ranges(const Rope& text) override {
        std::vector<FoldRange> blocks;
        for (size_t line = 0; line + 3 < text.lines_len(); line += 3)
            blocks.push_back({line, line + 3});
        return blocks;
    }
};

/// Folds each line that begins with "#" with the two after it, and tells of an edit's folds as a real
/// grammar does: only those that touch the lines it is handed.
struct Headings final : InputHighlighter {
    std::string_view language() const override { return "headings"; }
    void update(const HighlighterUpdate&) override {}
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver&) override { return {{range}}; }
    std::vector<FoldRange> fold_ranges_for_edit(Range lines, const Rope& text) override {
        std::vector<FoldRange> touching;
        // The end of the lines is exclusive but the end line of a fold is part of it, hence < on
        // one side and >= on the other. For lines {5, 6}, the fold {3, 5} is kept and {6, 8} is
        // not.
        std::ranges::copy_if(fold_ranges(text), std::back_inserter(touching), [&](FoldRange fold) {
            return fold.start_line < lines.end && fold.end_line >= lines.start;
        });
        return touching;
    }
    std::vector<FoldRange> fold_ranges(const Rope& text) override {
        std::vector<FoldRange> folds;
        // The last line can start no fold, as nothing follows it to hide.
        for (size_t line = 0; line + 1 < text.lines_len(); ++line) {
            if (text.slice_line(line).starts_with('#'))
                folds.push_back({line, std::min(line + 2, text.lines_len() - 1)});
        }
        return folds;
    }
};

struct SomeSpacers final : SpacerProvider {
    std::vector<Spacer> spacers(Range lines) override {
        return {{.line = 0, .rows = 1, .above = true},
                {.line = 4, .rows = 3},
                {.line = lines.end - 1, .rows = 2}};
    }
};

/// The fonts of the text decorations, worked out from all of them.
std::vector<FontSpan> font_spans_of(const InputBaseState& state) {
    std::vector<Highlight> styles;
    // Where layers overlap, the order in which their styles are collected matters. The FontSpans
    // cases pin the outcome: bold from the older collection beats light from the newer one.
    const auto layers = state.display().decorations.text.layers();
    for (const auto layer : layers | std::views::reverse)
        std::ranges::copy_if(layer, std::back_inserter(styles), changes_font<TextDecoration>);
    std::vector<FontSpan> spans;
    // Combining cuts the styles at each other's edges, so pieces that touch and have the same font
    // are joined again here. In the first FontSpans case the edit leaves bold at {0, 4} and {4,
    // 8}, which must come out as the single span {0, 8}.
    for (const auto& [range, style] : combine_highlights(std::move(styles), {})) {
        if (!spans.empty() && spans.back().range.end == range.start &&
            spans.back().weight == style.font_weight && spans.back().style == style.font_style)
            spans.back().range.end = range.end;
        else
            spans.push_back({range, style.font_weight, style.font_style});
    }
    return spans;
}

class RandomSession : public InputFixture {
protected:
    RandomSession() { resize({220, 200}); }

    /// Checks after every step that carets are whole and that subscribers can tell the text from the edits
    /// alone, and in the end that everything can be undone.
    void run() {
        const auto start = input->value();
        // A second copy of the text that changes only through the events, so an edit that is left
        // out or misplaced shows up as a difference from the input's value.
        auto heard = start;
        const auto listening = subscribe<InputEditsEvent>(input, [&](const InputEditsEvent& event) {
            for (const EditRecord& record : event.edits) {
                const InputEdit& edit = record.edit;
                // Records are applied in order, so the offsets of each must count in the text as
                // the records before it left it. Replacing {3, 20} takes out 17 bytes at 3 and
                // puts the inserted text there.
                heard.replace(edit.start, edit.old_end - edit.start, record.inserted());
            }
        });
        for (int step = 0; step < 800; ++step) {
            act();
            ASSERT_EQ(input->display().display_map.wrapper().text(), input->text()) << step;
            // The spans are brought up to date before they are compared, as a step may have left
            // them behind the decorations.
            update([](InputBaseState& state) { sync_font_spans(state); });
            ASSERT_TRUE(std::ranges::equal(input->display().display_map.wrapper().font_spans().list(),
                                           font_spans_of(*input)))
                << step;
            // While a composition is marked, the events may trail the text, so the comparison
            // waits until no range is marked.
            ASSERT_TRUE(input->marked_range() || heard == input->value()) << step;
            for (const auto& selection : input->selections()) {
                // An offset inside a character, such as between "e" and its combining accent, is
                // not its own boundary and fails here.
                ASSERT_EQ(input->buffer().cursor_boundary(selection.start), selection.start) << step;
                ASSERT_EQ(input->buffer().cursor_boundary(selection.end), selection.end) << step;
            }
        }
        // Undoes until the call reports that nothing was left to undo.
        while (input.update(&InputBaseState::replay_history, HistoryDirection::Undo)) {
        }
        EXPECT_EQ(input->value(), start);
    }

private:
    // Covers the size set in the constructor. After a random resize to a width of 20 to 319, a
    // point may lie outside a narrow input or miss the right part of a wide one.
    Point anywhere() { return {float(random_() % 220), float(random_() % 200)}; }

    void act() {
        // Each piece of the literal but the last ends in a space, because the pieces are joined
        // before the split and two key names would otherwise run together.
        static const auto keys =
            split("a ( ) space enter tab shift-tab backspace delete ctrl-backspace ctrl-delete "
                  "ctrl-shift-delete left right up down home end pageup pagedown "
                  "shift-left shift-down shift-end ctrl-right ctrl-shift-left alt-shift-down "
                  "alt-shift-up escape ctrl-c ctrl-x ctrl-v ctrl-z ctrl-shift-z",
                  " ");
        // Eight of the 24 outcomes are special actions; the other 16, two steps in three, press a
        // key from the list.
        switch (random_() % 24) {
        case 0:
            return click(anywhere(), MouseButton::Left,
                         {.alt = random_() % 2 == 0, .shift = random_() % 4 == 0});
        case 1: return drag(anywhere(), anywhere());
        case 2: return multi_click(anywhere(), 2 + int(random_() % 2));
        case 3: return scroll(anywhere(), ScrollDelta::lines(0, float(random_() % 9) - 4));
        case 4: return resize({float(20 + random_() % 300), 200});
        case 5: return update([&](InputBaseState& state) { set_folded(state, random_() % 8 * 3, true); });
        case 6: return update([](InputBaseState& state) { state.settings.soft_wrap ^= true; });
        case 7:
            // One time in three the composed text is empty, which covers a composition with
            // nothing in it.
            return update([&](InputBaseState& state) {
                state.replace_and_mark_text_in_range({}, random_() % 3 ? "か" : "", {}, context());
            });
        default: return press(keys[random_() % keys.size()]);
        }
    }

    // The fixed seed repeats the same numbers in each run, so a step number in a failure can be
    // reached again. Each test gets a new fixture and so starts from the seed anew.
    std::mt19937 random_{7};
};

TEST_F(RandomSession, InACodeEditorWithFoldsSpacersAndDecorations) {
    // One repeat is 45 bytes and mixes characters of two and four bytes, both kinds of line
    // ending, an empty line and a combining accent. Eight of them make 360 bytes, so the
    // decorations below, which end at 240 at most, fit inside.
    show(make_editor(context(),
                     {.default_value = repeat("  é😀 (one) two three four five six\r\n\ne\u0301\n", 8)}));
    update([](InputBaseState& state) {
        state.ensure_highlighter_factory([](std::string_view) { return std::make_unique<Blocks>(); });
        set_search_query(state, "e", true);
        set_spacer_provider(state, std::make_shared<SomeSpacers>());
        // {130, 131} and {131, 140} touch with the same weight, to test joining. The next
        // collection overlaps this one: between 110 and 120, bold and light compete while italic
        // applies to both.
        create_decorations_collection(state, {{{9, 120}, {.font_weight = FontWeight::Bold}},
                                              {{100, 104}, {.color = colors::red}},
                                              {{130, 131}, {.font_weight = FontWeight::Bold}},
                                              {{131, 140}, {.font_weight = FontWeight::Bold}}});
        create_decorations_collection(state, {{{60, 135}, {.font_style = FontStyle::Italic}},
                                              {{110, 125}, {.font_weight = FontWeight::Light}},
                                              {{200, 240}, {.font_weight = FontWeight::Bold}}});
        create_range_decorations_collection(state, {{.range = {30, 200}, .outlined = true}});
        create_gutter_decorations_collection(state, {{Range::at(50)}, {{60, 150}}});
    });
    run();
}

// Each Replace All is one batch of edits, whose places the display and the folds take from the buffer: the
// folds then found about the replacements are those of the new text read afresh, folded or not.
TEST_F(RandomSession, ReplaceAllLeavesTheFoldsThatTheNewTextHas) {
    std::mt19937 random{11};
    // Two pieces make a line, so "\r" as the second gives a line ending of two bytes, and two
    // empty pieces give an empty line.
    const std::vector<std::string> pieces = {"#", "a", "b", "ab", "#a", " ", "", "\r"};
    std::string text;
    for (int line = 0; line < 300; ++line)
        text += pieces[random() % pieces.size()] + pieces[random() % pieces.size()] + "\n";
    show(make_editor(context(), {.default_value = text}));
    update([](InputBaseState& state) {
        state.ensure_highlighter_factory([](std::string_view) { return std::make_unique<Headings>(); });
        // Sets the candidates from the whole text once, so that the first round starts from a
        // correct list.
        set_fold_candidates(state, Headings().fold_ranges(state.text()));
    });
    // The pairs create and remove headings, and also join and split lines: "b\n" to "" pulls the
    // next line up, and "a" to "x\n#" starts a heading on a new line.
    const std::vector<std::pair<std::string, std::string>> replacements = {
        {"a", "#"},         {"#", ""},   {"b\n", ""}, {"a", "x\n#"},
        {"\n\n", "\n#b\n"}, {"#a", "a"}, {"b", "bb"}, {" ", "\n"}};
    for (int round = 0; round < 40; ++round) {
        const auto& [query, replacement] = replacements[random() % replacements.size()];
        update([&](InputBaseState& state) {
            state.settings.soft_wrap = round % 3 == 0;
            // Folds are made before the replacement, so the edits also hit folded lines. The steps
            // of 1 to 12 lines take no notice of where headings are.
            for (size_t line = random() % 3; line < state.text().lines_len(); line += 1 + random() % 12)
                set_folded(state, line, true);
            set_search_query(state, query, true);
            replace_all_search_matches(state, replacement);
        });
        ASSERT_EQ(input->display().display_map.wrapper().text(), input->text()) << round;
        ASSERT_EQ(input->display().display_map.folds().candidates().to_vector(),
                  Headings().fold_ranges(input->text()))
            << round << ": " << query;
    }
}

TEST_F(RandomSession, InATextAreaWithChips) {
    InputContent content;
    for (int line = 0; line < 20; ++line) {
        // The token's range is taken before the line is added: "é" and the space take 3 bytes, so
        // the first "@x" is at {3, 5}, and with lines of 26 bytes the second is at {29, 31}.
        content.tokens.push_back(
            {{"person", std::to_string(line), "Xenia"}, Range::sized(content.text.size() + 3, 2)});
        content.text += "é @x\tone two three four\r\n";
    }
    show(make_textarea(context()));
    update([&](InputBaseState& state) {
        state.change_text(TextReplacement::whole(content), ChangeOptions::start_over());
    });
    run();
    // Once all is undone, the chips must be back at their first places too, which comparing the
    // text alone would not show.
    EXPECT_TRUE(std::ranges::equal(input->buffer().tokens().spans(), content.tokens));
}

class FontSpans : public InputFixture {};

TEST_F(FontSpans, FollowEditsAsIfMadeAfresh) {
    // The edits of a case count in the text before any of them. In the second case "y" at 12 lands
    // at 14 behind "xx": the bold {10, 15} grows to {12, 18}, and the light {12, 18} starts after
    // the "y" and becomes {15, 21}, of which {18, 21} shows.
    const struct {
        std::vector<TextEdit> edits;
        std::vector<FontSpan> spans;
    } cases[] = {
        // What lay between two bold decorations goes: they meet.
        {{{{4, 11}, ""}}, {{{0, 8}, FontWeight::Bold}, {{8, 11}, FontWeight::Light}}},
        // Written between two decorations, and at the start of a newer one inside an older one.
        {{{Range::at(5), "xx"}, {Range::at(12), "y"}},
         {{{0, 5}, FontWeight::Bold},
          {{7, 12}, {}, FontStyle::Italic},
          {{12, 18}, FontWeight::Bold},
          {{18, 21}, FontWeight::Light}}},
        // The older collection's later decoration wins, and either sets what the other leaves.
        {{{{8, 13}, "y"}},
         {{{0, 5}, FontWeight::Bold},
          {{5, 8}, {}, FontStyle::Italic},
          {{8, 9}, FontWeight::Bold, FontStyle::Italic},
          {{9, 11}, FontWeight::Bold},
          {{11, 14}, FontWeight::Light}}},
        // A text that replaced all of theirs is none of theirs.
        {{{{0, 20}, "new"}}, {}},
        {{{{3, 20}, "new"}}, {{{0, 6}, FontWeight::Bold}}},
    };
    for (const auto& [edits, spans] : cases) {
        show(make_editor(context(), {.default_value = "aaaaabbbbbcccccddddd"}));
        update([](InputBaseState& state) {
            create_decorations_collection(state, {{{0, 5}, {.font_weight = FontWeight::Bold}},
                                                  {{5, 10}, {.font_style = FontStyle::Italic}},
                                                  {{10, 15}, {.font_weight = FontWeight::Bold}}});
            create_decorations_collection(state, {{{12, 18}, {.font_weight = FontWeight::Light}}});
            // Makes the spans before the edit, so that the edit has spans to carry along.
            sync_font_spans(state);
        });
        update([&](InputBaseState& state) {
            state.change_text(TextReplacement::ranges(edits));
            sync_font_spans(state);
        });
        EXPECT_TRUE(std::ranges::equal(input->display().display_map.wrapper().font_spans().list(), spans))
            << edits.front().range;
        // Checks the expected spans against the decorations as well, so the table, the carried
        // spans and the fresh computation must all agree.
        EXPECT_TRUE(std::ranges::equal(spans, font_spans_of(*input))) << edits.front().range;
    }
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
