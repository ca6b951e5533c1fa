/*
 * Drives the input's state through keys, through the calls a platform's text input makes and
 * through changes by the program, then compares text, carets, events and reported edits. The
 * fixture gathers events and edits as they come, so a test clears them when an earlier step would
 * blur the count. Two scripted highlighters stand in for real ones: one replays the edits it is
 * told of, the other gives its folds late. Offsets are UTF-8 bytes, except in the calls that
 * answer the platform, which count UTF-16 units.
 */
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/layout/scroll.h"

#include <gmock/gmock.h>

namespace quorbin::tamsi::base::input {
namespace {

using ::testing::ElementsAre;

Utf16Range units(std::size_t start, std::size_t end) {
    return {Utf16{start}, Utf16{end}};
}

class State : public InputFixture {
protected:
    void compose(std::string_view text) {
        // The empty range leaves it to the state which text to replace: the marked text if a
        // composition is under way, otherwise the selection.
        update([&](InputBaseState& state) { state.replace_and_mark_text_in_range({}, text, {}, context()); });
    }
    void commit(std::string_view text) {
        update([&](InputBaseState& state) { state.replace_text_in_range({}, text, context()); });
    }
    void change(TextReplacement replacement, ChangeOptions options = {}) {
        update([&](InputBaseState& state) { state.change_text(std::move(replacement), std::move(options)); });
    }
};

TEST_F(State, ReportsTheEditsBeforeTheChange) {
    show(make_editor(context()));
    set("ab|\ncd|");
    // Runs while the edits are being reported, when no Change may have been recorded yet.
    const auto order = subscribe<InputEditsEvent>(input, [&](const auto&) { EXPECT_TRUE(events.empty()); });
    press("x");
    EXPECT_THAT(events, ElementsAre(InputEvent{InputEvent::Change}));
    // The edits come from the last to the first, so the insertion at 2 does not shift the one at
    // 5: both offsets hold in the text before the key.
    EXPECT_THAT(edits, ElementsAre(InputEdit{5, 5, 6, {1, 2}, {1, 2}, {1, 3}},
                                   InputEdit{2, 2, 3, {0, 2}, {0, 2}, {0, 3}}));
}

TEST_F(State, StartingOverLeavesNoStepButEveryOtherChangeIsOne) {
    show(make_editor(context()));
    press("a");
    events.clear();
    // Starting over also drops the step that typing "a" made, so the undo below finds nothing to
    // do and sends no event.
    change(TextReplacement::whole("one"), ChangeOptions::start_over());
    press("ctrl-z");
    EXPECT_EQ(shown(), "|one");
    EXPECT_TRUE(events.empty());

    // With the caret at the start, the "(" that replaces the empty selection next lands before
    // "two".
    change(TextReplacement::whole("two"), {.caret = ChangeOptions::Caret::DocumentStart});
    change(TextReplacement::selections("("), ChangeOptions::program());
    EXPECT_EQ(shown(), "(|two");
    // No ranges means no change: it adds neither an event to the three counted below nor a step to
    // the undo.
    change(TextReplacement::ranges({}));
    change(TextReplacement::whole(""), ChangeOptions::program());
    EXPECT_EQ(events.size(), 3u);
    for (const char* text : {"(two", "two", "one"}) {
        press("ctrl-z");
        EXPECT_EQ(input->value(), text);
    }
}

TEST_F(State, TheProgramMayChangeWhatTheUserMayNot) {
    show(make_input(context(), {.default_value = "a\tb\n"}));
    EXPECT_EQ(shown(), "|ab");
    // Read-only stops typing, composing and a change with the default options; those marked as the
    // program's, or as starting over, still go through.
    input.update(&InputBaseState::set_readonly, true);
    commit("x");
    compose("x");
    change(TextReplacement::selections("x"));
    EXPECT_EQ(shown(), "|ab");
    change(TextReplacement::selections("x"), ChangeOptions::program());
    EXPECT_EQ(shown(), "x|ab");
    // A single line drops the line break whole, both \r and \n, and leaves the caret at the end,
    // whereas the editor above has it at the start after starting over.
    change(TextReplacement::whole("c\r\nd"), ChangeOptions::start_over());
    EXPECT_EQ(shown(), "cd|");
}

TEST_F(State, ASingleLineKeepsToItsRules) {
    show(make_input(context(), {.rules = {.mask_pattern = MaskPattern(NumberMask{','})}}));
    // Separators are not part of the value: without the 2, "1,234" is 134, which needs no comma,
    // so the caret goes from 3 to 1. One undo takes back a digit together with the comma it
    // brought.
    check({
        {"123|", "4", "1,234|"},
        {"123|", "4 ctrl-z", "123|"},
        {"1|2", "x", "1|2"},
        {"1,2|34", "backspace", "1|34"},
    });
    // Goes in at the caret that the last case left in "1|34", and the full-width digit is kept as
    // a plain 5.
    commit("５");
    EXPECT_EQ(input->unmask_value(), "1534");
    // Starting over lifts read-only but not the mask: text without a number is refused and the old
    // value stays.
    change(TextReplacement::whole("many"), ChangeOptions::start_over());
    EXPECT_EQ(shown(), "1,534|");

    show(make_input(context(), {.default_value = "x", .rules = {.pattern = Regex("^[0-9]{2}$")}}));
    press("delete");
    // Both digits must come in one change, as the pattern is held against the whole result. The
    // backspace would leave "1" and the composition "123", so both are refused.
    commit("12");
    press("backspace");
    compose("3");
    EXPECT_EQ(shown(), "12|");
}

TEST_F(State, ACompositionIsReportedOnceWhenItEnds) {
    show(make_editor(context()));
    set("😀|");
    compose("k");
    compose("ka");
    // The emoji takes two UTF-16 units, though four bytes, so the two letters after it are at 2 to
    // 4.
    EXPECT_EQ(input.update(&InputBaseState::marked_text_range, context()), units(2, 4));
    EXPECT_TRUE(events.empty());
    commit("か");
    // The edit compares the text before the composition with the text after it: 4 bytes become 7,
    // as か takes three. Neither "k" nor "ka" shows up in it, and one undo takes it all back.
    EXPECT_THAT(edits, ElementsAre(InputEdit{0, 4, 7, {0, 0}, {0, 4}, {0, 7}}));
    press("ctrl-z");
    EXPECT_EQ(shown(), "😀|");

    set("a|");
    // A composition given up over an empty selection leaves the text as it was, so there is
    // nothing to report.
    compose("k");
    compose("");
    EXPECT_TRUE(events.empty());

    set("^gone|");
    // Here the composition took the place of the selected "gone", so giving it up still leaves a
    // changed text.
    compose("k");
    compose("");
    EXPECT_THAT(events, ElementsAre(InputEvent{InputEvent::Change}));
}

TEST_F(State, ACommandInTheMiddleOfACompositionEndsIt) {
    show(make_editor(context()));
    set("|");
    compose("k");
    update([](InputBaseState& state) { state.change_text(TextReplacement::ranges({{{0, 0}, "  "}})); });
    EXPECT_FALSE(input->marked_range());
    // The letter typed next is a step of its own: undoing it leaves the composed "k" and the two
    // spaces.
    press("end a ctrl-z");
    EXPECT_EQ(shown(), "  k|");
}

TEST_F(State, LosingTheFocusKeepsAndReportsAComposition) {
    show(make_editor(context()));
    compose("ka");
    context().blur();
    settle();
    EXPECT_THAT(events, ElementsAre(InputEvent{InputEvent::Change}, InputEvent{InputEvent::Blur}));
    input.update(&InputBaseState::focus);
    // The "x" goes after "ka" instead of replacing it, which shows that the text is no longer
    // marked.
    press("x");
    EXPECT_EQ(shown(), "kax|");
}

TEST_F(State, ALongValueShowsItsStartUntilTheCaretMoves) {
    show(make_input(context()));
    update([](InputBaseState& state) {
        // The caret is behind the last letter, far outside the view, so an offset of 0 means that
        // setting the value did not scroll to it. The typed "b" does.
        state.change_text(TextReplacement::whole(std::string(500, 'a')), ChangeOptions::start_over());
    });
    EXPECT_EQ(scroll_offset(*input).x, 0);
    press("b");
    EXPECT_LT(scroll_offset(*input).x, 0);
}

TEST_F(State, AnswersThePlatformInUtf16) {
    show(make_input(context()));
    set("😀abc|def");
    update([&](InputBaseState& state) {
        std::optional<Utf16Range> adjusted;
        // Unit 1 is in the middle of the emoji's surrogate pair, so the range grows to the whole
        // character and the adjusted range tells the caller so.
        EXPECT_EQ(state.text_for_range(units(1, 3), adjusted, context()), "😀a");
        EXPECT_EQ(adjusted, units(0, 3));

        const auto bounds = state.bounds_for_range(units(3, 5), {}, context());
        ASSERT_TRUE(bounds);
        EXPECT_GT(bounds->size.width, 1);

        state.set_selected_text_range(units(3, 5), context());
        EXPECT_EQ(state.selected_text_range(context()), (Utf16Selection{units(3, 5), true}));
        // An end past the text is cut to its length: 2 units for the emoji and 6 for the letters.
        state.set_selected_text_range(units(3, 99), context());
        EXPECT_EQ(state.selected_text_range(context()), (Utf16Selection{units(3, 8), false}));

        state.settings.masked = true;
        // Under the mask the units count the bullets shown, one for a character, while the same
        // units of the value hold only "😀a".
        EXPECT_EQ(state.text_for_range(units(0, 3), adjusted, context()), "•••");
    });
}

/// Folds the whole text, and keeps a copy of it that it only changes by the edits it is told of.
struct Mirror final : InputHighlighter {
    std::string text;

    std::string_view language() const override { return "mirror"; }
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver&) override { return {{range}}; }
    std::vector<FoldRange> fold_ranges(const Rope& all) override { return {{0, all.lines_len() - 1}}; }
    std::vector<FoldRange> fold_ranges_for_edit(Range, const Rope& all) override { return fold_ranges(all); }

    void update(const HighlighterUpdate& update) override {
        // An update without edits brings a whole new text, so the copy starts again from it.
        if (update.edits.empty())
            text = update.text.to_string();
        // Each record's offsets are applied to the copy as the records before it left it, so a
        // change that was not told shows as a difference from the input's value.
        for (const EditRecord& record : update.edits)
            text.replace(record.edit.start, record.edit.old_end - record.edit.start, record.inserted());
    }
};

TEST_F(State, TheHighlighterHearsOfEveryChange) {
    show(make_editor(context()));
    input.update(&InputBaseState::ensure_highlighter_factory,
                 [](std::string_view) { return std::make_unique<Mirror>(); });
    // Looks the highlighter up at each call, since a whole new text may replace it. The cast holds
    // because the factory makes nothing but mirrors.
    auto mirrored = [&] { return static_cast<const Mirror*>(input->layout_mode.highlighter())->text; };

    set("a|\nb|");
    press("x enter backspace y ctrl-z");
    compose("k");
    EXPECT_EQ(mirrored(), input->value());
    change(TextReplacement::whole("1\n2\n3"), ChangeOptions::program());
    EXPECT_EQ(mirrored(), "1\n2\n3");

    press("enter");
    EXPECT_TRUE(input.update(set_folded, 0, true));
    EXPECT_EQ(fold_hiding(*input, 1), (FoldRange{0, 3}));
}

/// Finds its folds as a highlighter that reads in the background does: none until it has read the text,
/// and then it hands them to the editor.
struct Reader final : InputHighlighter {
    bool has_read = false;
    WeakEntity<InputBaseState> editor;

    static std::vector<FoldRange> folds() { return {{0, 2}, {3, 5}}; }
    std::string_view language() const override { return "reader"; }
    std::vector<Highlight> styles(Range range, const HighlightStyleResolver&) override { return {{range}}; }
    // Tells an empty list that means "not read yet" from one that means "no folds".
    bool knows_fold_ranges() const override { return has_read; }
    std::vector<FoldRange> fold_ranges(const Rope&) override {
        return has_read ? folds() : std::vector<FoldRange>();
    }
    std::vector<FoldRange> fold_ranges_for_edit(Range, const Rope& all) override { return fold_ranges(all); }
    void update(const HighlighterUpdate& update) override {
        // Any change makes the earlier reading stale. The editor's handle arrives here too, so
        // finish() needs an update before it.
        has_read = false;
        editor = update.editor;
    }
    void finish() {
        // Set before the folds are handed over, so that a question asked meanwhile gets the same
        // ones.
        has_read = true;
        editor.update(&InputBaseState::apply_highlighter_fold_candidates, folds());
    }
};

TEST_F(State, FoldsMadeBeforeTheHighlighterHasReadTheTextStay) {
    show(make_editor(context()));
    input.update(&InputBaseState::ensure_highlighter_factory,
                 [](std::string_view) { return std::make_unique<Reader>(); });
    // A new text makes a new highlighter, and the next frame catches up with it.
    update([](InputBaseState& state) {
        state.change_text(TextReplacement::whole("a\nb\nc\nd\ne\nf"), ChangeOptions::program());
        // The reader has no folds to offer yet, so the candidates are given by hand for the two
        // folds to be made from.
        set_fold_candidates(state, Reader::folds());
        set_folded(state, 0, true);
        set_folded(state, 3, true);
    });
    EXPECT_EQ(fold_hiding(*input, 1), (FoldRange{0, 2}));
    // They stay through an edit on a fold's last line too.
    update([](InputBaseState& state) {
        state.change_text(TextReplacement::ranges({{Range::at(state.text().size()), "g"}}));
    });
    EXPECT_EQ(fold_hiding(*input, 4), (FoldRange{3, 5}));

    static_cast<Reader*>(input->layout_mode.highlighter())->finish();
    settle();
    EXPECT_EQ(fold_hiding(*input, 1), (FoldRange{0, 2}));
    EXPECT_EQ(fold_hiding(*input, 4), (FoldRange{3, 5}));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
