/*
 * Moves, extends and adds carets by key and by direct calls, and compares where they end up. It
 * covers bidirectional layout, wrapped rows, folds, columns and selections that grow by words or
 * lines. Most checks read the marked text; those on wrapping and folding compare offsets and rows
 * instead, as their texts are long or partly hidden.
 */
#include "platform/entity/global.h"
#include "platform/layout/layout_direction.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/commands/cursors.h"
#include "tamsi/base/input/editing/input_fixture.h"
#include "tamsi/base/input/folding.h"

namespace quorbin::tamsi::base::input {
namespace {

class Moving : public InputFixture {
protected:
    Moving() { show(make_editor(context())); }
};

TEST_F(Moving, Sideways) {
    // A plain arrow collapses a selection to its edge on that side without a further step. Carets
    // that arrive at the same place become one. Shifted moves keep the ^ end fixed, so going back
    // past it flips the selection.
    check({
        {"a|\r\nb", "right", "a\r\n|b"},
        {"a😀|b", "left", "a|😀b"},
        {"a^bc|d", "left", "a|bcd"},
        {"a|bc^d", "right", "abc|d"},
        {"o|n|e two", "ctrl-right", "one| two"},
        {"one two|", "ctrl-left", "one |two"},
        {"  a|b\r\nc", "end", "  ab|\r\nc"},
        {"a\n  b|c", "home", "a\n|  bc"},
        {"a|\nb|", "ctrl-home", "|a\nb"},
        {"ab|cdef", "shift-right shift-left shift-left", "a|b^cdef"},
        {"a|b\nc|d", "ctrl-shift-end", "a^b\ncd|"},
        {"a|b\r\nc", "shift-end", "a^b|\r\nc"},
    });
}

TEST_F(Moving, RightToLeftSwapsSidewaysOutsideTheCodeEditor) {
    set_global(GlobalLayoutDirection{LayoutDirection::RightToLeft});
    // The code editor ignores the layout direction; the text area below follows it.
    check({
        {"ab|c", "left", "a|bc"},
        {"ab|c", "shift-left", "a|b^c"},
    });

    show(make_textarea(context()));
    check({
        {"a|bc", "left", "ab|c"},
        {"ab|c", "shift-left", "ab^c|"},
        {"one t|wo", "ctrl-right", "one |two"},
        {"a|bc", "home", "|abc"},
    });
    set("ab|");
    // Left means forward here, and the caret is already at the end, so the key passes on.
    press("left");
    EXPECT_EQ(escaped, 1);
}

TEST_F(Moving, UpAndDown) {
    // The column is remembered across shorter lines: from 4 through x, where the caret stands at
    // 1, and back to 4. With a selection, up starts from its first edge and down from its last.
    check({
        {"abcd|e\nx\nabcde", "down", "abcde\nx|\nabcde"},
        {"abcd|e\r\nx\r\nabcde", "down down", "abcde\r\nx\r\nabcd|e"},
        {"ab|c\nabc", "up down", "abc\nab|c"},
        {"abc\na|bc", "down", "abc\nabc|"},
        {"abc\na^b|c\nabc", "up", "a|bc\nabc\nabc"},
        {"abc\na|b^c\nabc", "down", "abc\nabc\nab|c"},
        {"ab|c\nx\nabc", "shift-down shift-down", "ab^c\nx\nab|c"},
        {"ab|c\nabc", "pagedown", "abc\nab|c"},
        {"ab|c\nabc", "pageup", "ab|c\nabc"},
        {"ab|c\nabc", "shift-pageup", "|ab^c\nabc"},
    });
}

TEST_F(Moving, HomeAndEndStopAtTheWrappedRowFirst) {
    set("|" + repeat("word ", 200));
    press("end");
    const size_t row_end = input->cursor();
    // Makes sure that the line of 1000 characters really wraps; otherwise End would have gone to
    // its very end.
    ASSERT_LT(row_end, 500u);
    press("home");
    EXPECT_EQ(input->cursor(), 0u) << "the caret at the end of a row belongs to that row";

    // Down reaches the start of the second row, right steps into it, and Home returns to that
    // row's start, not the line's.
    press("down right home");
    EXPECT_EQ(input->cursor(), row_end);
    press("home");
    EXPECT_EQ(input->cursor(), 0u);
    press("end end");
    EXPECT_EQ(input->cursor(), 1000u);
}

TEST_F(Moving, StepsOverFolds) {
    set("a|\r\nb\r\nc\r\nd\r\ne");
    update([](InputBaseState& state) {
        state.apply_highlighter_fold_candidates({{0, 3}, {1, 2}});
        // Row 2 starts neither candidate, so there is nothing to fold from it.
        EXPECT_FALSE(set_folded(state, 2, true));
        fold_all(state);
    });
    // From the end of row 0 both keys land on row 3, and going left from there skips the hidden
    // rows again.
    for (const char* key : {"right", "down"}) {
        press(key);
        EXPECT_EQ(input->text().offset_to_row(input->cursor()), 3u) << key;
        press("home left");
        EXPECT_EQ(input->cursor(), 1u);
    }
    // Row 3 is visible, so nothing opens; row 2 is hidden, and unfolding there makes row 1
    // reachable at offset 3.
    EXPECT_FALSE(input.update(unfold_at, Position{3, 0}));
    EXPECT_TRUE(input.update(unfold_at, Position{2, 0}));
    press("right");
    EXPECT_EQ(input->cursor(), 3u);
}

TEST_F(Moving, AddsCursors) {
    // There are only two lines below, so the third press adds nothing. The short line takes its
    // caret at the end, and the next one is back at column 3.
    check({
        {"abc|d\r\nx\r\nabcd", "alt-shift-down alt-shift-down alt-shift-down", "abc|d\r\nx|\r\nabc|d"},
        {"ab\nab\na|b", "alt-shift-up x", "ab\nax|b\nax|b"},
    });

    set("^ab|c\r\nd");
    // Offset 1 lies inside the selection and adds nothing. Offset 4 falls between \r and \n and is
    // moved back to 3.
    for (const size_t offset : {1, 4})
        input.update(add_cursor_at, offset);
    EXPECT_EQ(shown(), "^ab|c|\r\nd");

    set("|abcd\r\nx\r\nabcd");
    // Spans columns 1 to 3 over all three rows although the corners are given from last to first.
    // The row x is too short and gets a bare caret.
    input.update(build_columnar_selection, ColumnAnchor{12}, ColumnAnchor{1});
    EXPECT_EQ(shown(), "a^bc|d\r\nx|\r\na^bc|d");
}

TEST_F(Moving, DragsByTheUnitOfTheClick) {
    set("|first other\r\nnext line\r\n");
    input.update(select_word, 8);
    // Offset 2 is inside first, so the selection takes that whole word and keeps other, where it
    // began.
    input.update(select_to_with_affinity, 2, Affinity::RowStart);
    EXPECT_EQ(shown(), "|first other^\r\nnext line\r\n");

    input.update(select_line, 8);
    input.update(select_to_with_affinity, 14, Affinity::RowStart);
    EXPECT_EQ(shown(), "^first other\r\nnext line|\r\n");
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
