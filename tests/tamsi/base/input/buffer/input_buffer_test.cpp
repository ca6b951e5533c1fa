/*
 * Covers the text buffer behind an input: edits at several selections, undo history, compositions,
 * inline tokens and automatically closed pairs. In marked texts | stands for a caret or the moving
 * end of a selection, and ^ for its fixed end. Most tests build a buffer from such a text, change
 * it through apply or compose, and compare it in the same notation. Offsets count bytes.
 */
#include "tamsi/base/input/buffer/inline_tokens.h"
#include "tamsi/base/input/marked_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorbin::tamsi::base::input {
namespace {

// Makes one edit for each selection and applies them together, so that they form a single change.
TextChange type(InputBuffer& buffer, std::string_view text, EditOptions options = {EditOrigin::Typed}) {
    std::vector<TextEdit> edits;
    for (const Range range : buffer.selections().sorted_ranges())
        edits.push_back({range, std::string(text)});
    return buffer.apply(std::move(edits), std::move(options));
}

std::string undo(InputBuffer& buffer) {
    buffer.replay(HistoryDirection::Undo);
    return with_marks(buffer);
}

std::string redo(InputBuffer& buffer) {
    buffer.replay(HistoryDirection::Redo);
    return with_marks(buffer);
}

// Takes the buffer by value, since counting replays its history to the end; the caller's buffer
// keeps its steps.
size_t count_undo_steps(InputBuffer buffer) {
    size_t steps = 0;
    while (!buffer.replay(HistoryDirection::Undo).empty())
        ++steps;
    return steps;
}

TEST(InputBuffer, TypesAtEveryCaretAsOneStep) {
    auto buffer = buffer_of("abc|defg|hij");
    const size_t active = buffer.selections().active().id;

    const auto change = type(buffer, "x");
    EXPECT_EQ(with_marks(buffer), "abcx|defgx|hij");
    EXPECT_EQ(buffer.selections().active().id, active);
    ASSERT_EQ(change.batches.size(), 1u);
    // Both shifts are in offsets of the text before the change, so the second is at 7 and not at
    // 8.
    EXPECT_EQ(change.batches[0].shifts, (std::vector<EditShift>{{{3, 3}, 1}, {{7, 7}, 1}}));
    ASSERT_EQ(change.records.size(), 2u);
    // The records run from the back of the text to the front: after the first, only the x at 7 is
    // in place.
    EXPECT_EQ(change.records[0].text().to_string(), "abcdefgxhij");

    type(buffer, "y");
    EXPECT_EQ(undo(buffer), "abc|defg|hij");
    EXPECT_EQ(redo(buffer), "abcxy|defgxy|hij");
}

TEST(InputBuffer, TakesEditsInAnyOrderAndShape) {
    // The € takes bytes 2 to 5, so an edit of 3..4 widens to the whole character. Of two
    // insertions at one offset, the later one ends up in front. Where 1..2 lies inside 0..6, its
    // text is kept and follows that of the wider edit. A range past the end is an insertion at the
    // end, and the reversed 6..1 is one at 6.
    const struct {
        std::vector<TextEdit> edits;
        std::string_view result;
    } cases[] = {
        {{{{6, 7}, "X"}, {{0, 1}, "YY"}}, "YY|b€cX|e"},
        {{{{1, 1}, "1"}, {{1, 1}, "2"}}, "a2|1|b€cde"},
        {{{{0, 6}, "X"}, {{1, 2}, "Y"}}, "X|Y|de"},
        {{{{3, 4}, "X"}}, "abX|cde"},
        {{{{50, 60}, "X"}}, "ab€cdeX|"},
        {{{{6, 1}, "X"}}, "ab€cX|de"},
    };
    for (const auto& [edits, result] : cases) {
        auto buffer = buffer_of("ab€cde|");
        buffer.apply(edits);
        EXPECT_EQ(with_marks(buffer), result);
        EXPECT_EQ(undo(buffer), "ab€cde|");
    }
}

TEST(InputBuffer, LeavesNoCaretInsideALineBreakThatAnEditMade) {
    // Removing the x joins \r and \n into one break. The caret would be left between them and
    // moves in front instead.
    auto buffer = buffer_of("a\r^x|\nb");
    type(buffer, "");
    EXPECT_EQ(with_marks(buffer), "a|\r\nb");
}

TEST(InputBuffer, MergesSelectionsAndKeepsTheActiveOneFirst) {
    Selections selections;
    // Selections 7 and 8 only touch at offset 8 and still merge. The first in the list gives the
    // result its id and direction, and the equal carets 9 and 10 become one.
    selections.replace_all({{.id = 7, .start = 8, .end = 11},
                            {.id = 8, .start = 5, .end = 8, .reversed = true},
                            {9, 1, 1},
                            {10, 1, 1}});
    selections.merge_overlapping();
    EXPECT_EQ(selections.list(), (std::vector<CursorSelection>{{7, 5, 11}, {9, 1, 1}}));
}

TEST(History, TypingMergesUntilALineBreakOrAMove) {
    auto buffer = buffer_of("^old|");
    for (const char* key : {"a", "b", "\n", "c", "d"})
        type(buffer, key);
    buffer.history().break_transaction_coalescing();
    type(buffer, "e");

    // The steps are ab, the line break on its own, cd, and the e after the explicit stop. A fifth
    // undo finds nothing and changes nothing.
    for (const char* expected : {"ab\ncd|", "ab\n|", "ab|", "^old|", "^old|"})
        EXPECT_EQ(undo(buffer), expected);
    EXPECT_EQ(redo(buffer), "ab|");
    type(buffer, "z");
    // Typing after an undo discards what could be redone, and the z does not merge into the redone
    // step.
    EXPECT_FALSE(buffer.history().can_redo());
    EXPECT_EQ(undo(buffer), "ab|");
}

TEST(History, AnAccentJoinsTheTypingButALongerCorrectionDoesNot) {
    auto buffer = buffer_of("|");
    type(buffer, "cafe");
    buffer.apply({{{3, 4}, "é"}}, {EditOrigin::Typed});
    EXPECT_EQ(count_undo_steps(buffer), 1u);
    // This replaces two characters, fé, where the accent replaced just the one typed last, so it
    // starts a second step.
    buffer.apply({{{2, 5}, "t"}}, {EditOrigin::Typed});
    EXPECT_EQ(count_undo_steps(buffer), 2u);
}

TEST(History, BoundsStepsAndTheChangesInOne) {
    auto buffer = buffer_of("|");
    // One change more than a step may hold spills into a second step.
    for (size_t i = 0; i < UndoManager::max_merged_changes + 1; ++i)
        type(buffer, "a");
    EXPECT_EQ(count_undo_steps(buffer), 2u);
    for (size_t i = 0; i < UndoManager::max_steps; ++i)
        type(buffer, "\n");
    // Past the limit the count stays put, as the oldest steps are given up.
    EXPECT_EQ(count_undo_steps(buffer), UndoManager::max_steps);
}

TEST(History, AnEditThatChangesNothingLeavesTheLastStepAlone) {
    auto buffer = buffer_of("ab|");
    type(buffer, "c");
    // Writing an a over the a records no step, so undo still takes back the typed c.
    buffer.apply({{{0, 1}, "a"}});
    EXPECT_EQ(undo(buffer), "ab|");
    EXPECT_EQ(redo(buffer), "abc|");
}

TEST(History, ACompositionIsOneStepAndACancelledOneIsNone) {
    auto buffer = buffer_of("a|");
    buffer.compose({1, 1}, "k", {});
    // Composing an empty text over the marked range cancels the composition and leaves nothing to
    // undo.
    buffer.compose(*buffer.marked_range(), "", {});
    EXPECT_FALSE(buffer.history().can_undo());

    buffer.compose({1, 1}, "k", {});
    // The selection is relative to the composed text: 0..1 selects the k, which is at 1..2 in the
    // buffer.
    buffer.compose(*buffer.marked_range(), "ka", Range{0, 1});
    EXPECT_EQ(with_marks(buffer), "a^k|a");
    // An edit over the marked range commits the composition. The ! typed after it is a step of its
    // own.
    buffer.apply({{*buffer.marked_range(), "か"}});
    type(buffer, "!");
    EXPECT_EQ(undo(buffer), "aか|");
    EXPECT_EQ(undo(buffer), "a|");
}

TEST(InlineTokens, FollowEditsAndComeBackOnUndo) {
    InputBuffer buffer;
    const InlineToken ada{"person", "1", "Ada"};
    buffer.reset({"hi @ada!", {{ada, {3, 7}}}});
    auto token_range = [&] { return buffer.tokens().empty() ? Range{} : buffer.tokens().spans()[0].range; };

    EXPECT_EQ(buffer.cursor_boundary(5, Bias::Left), 3u);
    EXPECT_EQ(buffer.cursor_boundary(5, Bias::Right), 7u);
    // Insertions right at the token's two edges leave it whole and move it by one.
    buffer.apply({{{3, 3}, "<"}, {{7, 7}, ">"}});
    EXPECT_EQ(token_range(), (Range{4, 8}));

    // Both edits fall inside the token at 4..8. It is replaced as a whole, and only the X is
    // written.
    buffer.apply({{{5, 6}, "X"}, {{6, 7}, "Y"}});
    EXPECT_EQ(with_marks(buffer), "hi <X|>!");
    EXPECT_TRUE(buffer.tokens().empty());
    undo(buffer);
    EXPECT_EQ(token_range(), (Range{4, 8}));
    EXPECT_EQ(buffer.tokens().spans()[0].token, ada);
    redo(buffer);
    EXPECT_TRUE(buffer.tokens().empty());
}

std::string ranges_of(std::span<const InlineTokenSpan> spans) {
    std::string out;
    for (const auto& span : spans)
        out += (out.empty() ? "" : " ") + span.token.id + std::to_string(span.range.start) + ".." +
               std::to_string(span.range.end);
    return out;
}

InlineTokenStore three_tokens() {
    return InlineTokenStore({{{"t", "a", ""}, {2, 4}}, {{"t", "b", ""}, {6, 9}}, {{"t", "c", ""}, {12, 14}}});
}

TEST(InlineTokenStore, KeepsMovesOrDropsEachTokenAnEditReaches) {
    struct Case {
        EditShift edit;
        const char* kept;
        const char* removed;
    };
    // Removed tokens are given relative to the start of the edit. For 1..7 replaced by 2 bytes, a
    // at 2..4 is recorded as 1..3, b is cut in half and dropped, and c moves by 2 - 6 = -4 to
    // 8..10.
    const Case cases[] = {
        {{Range::at(2), 1}, "a3..5 b7..10 c13..15", ""},  // typed at a token's start
        {{Range::at(4), 1}, "a2..4 b7..10 c13..15", ""},  // typed at its end
        {{Range::at(3), 1}, "b7..10 c13..15", ""},        // typed inside it: gone for good
        {{{5, 8}, 0}, "a2..4 c9..11", ""},                // half a token goes unrecorded
        {{{1, 7}, 2}, "c8..10", "a1..3"},                 // one whole, one half
        {{{2, 4}, 0}, "b4..7 c10..12", "a0..2"},          // exactly a token
    };
    for (const auto& [edit, kept, removed] : cases) {
        SCOPED_TRACE(ranges_of(three_tokens().spans()) + " edited at " + std::to_string(edit.range.start));
        auto store = three_tokens();
        const TokenDelta delta = store.replace(edit);
        EXPECT_EQ(ranges_of(store.spans()), kept);
        EXPECT_EQ(ranges_of(delta.removed), removed);
        EXPECT_TRUE(delta.added.empty());
    }

    // New tokens come relative to the edit, in any order, and the store keeps them in text order.
    auto store = three_tokens();
    const std::vector<InlineTokenSpan> added{{{"t", "y", ""}, {3, 4}}, {{"t", "x", ""}, {0, 2}}};
    const TokenDelta delta = store.replace({Range::at(10), 5}, added);
    // With the edit at 10, x at 0..2 lands on 10..12 and y on 13..14, while c moves on by the 5
    // new bytes.
    EXPECT_EQ(ranges_of(store.spans()), "a2..4 b6..9 x10..12 y13..14 c17..19");
    EXPECT_EQ(delta.added, added);

    const size_t last = std::numeric_limits<size_t>::max();
    // Added to the edit's 10, this start would wrap round to 4, so replace has to stop instead of
    // storing it.
    EXPECT_DEATH(store.replace({Range::at(10), 0}, {{{{"t", "z", ""}, {last - 5, last - 4}}}}),
                 "valid token start");
}

TEST(InlineTokenStore, WidensRangesToWholeTokens) {
    const auto store = three_tokens();
    const std::pair<Range, Range> cases[] = {
        {Range::at(3), Range::at(4)},  // a caret inside moves past the token
        {Range::at(2), Range::at(2)},  // before or after it, it stays
        {Range::at(4), Range::at(4)},
        {{3, 7}, {2, 9}},  // both ends inside different tokens
        {{7, 8}, {6, 9}},  // both inside one
        {{2, 9}, {2, 9}},
        {{9, 3}, Range::at(9)},  // reversed: a caret at its start
    };
    for (const auto& [range, widened] : cases)
        EXPECT_EQ(store.normalize(range), widened) << range.start << ".." << range.end;
}

TEST(AutoClosedPairs, LiveUntilAnEditTouchesThem) {
    auto buffer = buffer_of("a|");
    // The pair is given in offsets of the text after the edit: opener at 1..2, closer at 2..3.
    buffer.apply({{{1, 1}, "()"}}, {.auto_closed_pair = {{{1, 2}, {2, 3}}}});
    buffer.apply({{{0, 0}, ">"}, {{2, 2}, "xy"}, {{3, 3}, "<"}});
    // The text is now >a(xy)<. Typing before, between and after the two brackets moves them but
    // does not end the pair.
    EXPECT_TRUE(buffer.auto_closed_pairs().contains({{2, 3}, {5, 6}}));
    // Deleting the opener ends the pair, and the undo below brings it back.
    buffer.apply({{{2, 3}, ""}});
    EXPECT_EQ(buffer.auto_closed_pairs(), AutoClosedPairs());
    undo(buffer);
    EXPECT_TRUE(buffer.auto_closed_pairs().contains_closer({5, 6}));
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
