/*
 * Moves the caret and the selection by grapheme, word, wrapped row and line. The boundary
 * functions only work out an offset and change nothing; `move_to_with_affinity` collapses the
 * selections to one caret there, and `select_to_with_affinity` moves just the head of the active
 * one. Selecting a word or line leaves a drag anchor in the state, which later calls that extend
 * the selection read to grow it by whole units. Ranges go through the buffer's token normalization
 * before the selection keeps them.
 */
#include "tamsi/base/input/caret.h"

#include "tamsi/base/input/buffer/rope_ext.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"

namespace quorbin::tamsi::base::input {

namespace {

std::optional<FoldRange> fold_hiding_offset(const InputBaseState& state, size_t offset) {
    return fold_hiding(state, state.text().offset_to_row(offset));
}

/// The stretch that Home and End stop at first: the wrapped row in a wrapping code editor, else the line.
Range row_at(const InputBaseState& state, size_t offset, Affinity affinity) {
    const Range line = TextSelector::line_range(state.text(), offset);
    if (!state.is_code_editor() || !state.settings.soft_wrap)
        return line;
    return wrap_row_range(state, {offset, affinity}).clamped_to(line);
}

/// Makes `range` the only selection, keeping the direction of the active one.
void select_only(InputBaseState& state, Range range) {
    auto& buffer = state.buffer();
    buffer.history().break_transaction_coalescing();
    buffer.selections().remove_all_but_active();
    buffer.selections().active_mut().set_range(buffer.normalize_token_range(range));
    state.notify();
}

void select_unit(InputBaseState& state, Range range, DragAnchor::Unit unit) {
    select_only(state, range);
    // The anchor is read back from the selection, so it holds the range after normalization, not
    // the one passed in.
    state.drag_anchor = DragAnchor{state.selections().active_range(), unit};
}

/// `head` moved away from the anchor, to the edge of the word or line it is in.
size_t round_to_unit(const Rope& text, DragAnchor anchor, size_t head) {
    // Inside or at the edge of the anchor nothing is rounded; the caller's hull keeps the anchor
    // whole.
    if (anchor.range.touches(head))
        return head;
    const bool forward = head > anchor.range.end;
    // Going forward, the word is looked up one byte back, so that a head at 7, just after a word
    // 4..7, finds that word and not what follows. The head is past the anchor's end here, so it is
    // at least 1.
    const auto unit = anchor.unit == DragAnchor::Line
                          ? TextSelector::line_range(text, head)
                          : TextSelector::word_range(text, forward ? head - 1 : head);
    if (!unit)
        return head;
    return forward ? unit->end : unit->start;
}

}  // namespace

size_t next_boundary(const InputBaseState& state, size_t offset) {
    offset = state.buffer().cursor_boundary(next_grapheme_boundary(state.text(), offset), Bias::Right);
    const auto fold = fold_hiding_offset(state, offset);
    // A fold with start_line 3 and end_line 8 is left forward at the start of row 8, and backward
    // at the end of row 3.
    return fold ? state.text().line_start_offset(fold->end_line) : offset;
}

size_t previous_boundary(const InputBaseState& state, size_t offset) {
    offset = state.buffer().cursor_boundary(previous_grapheme_boundary(state.text(), offset));
    const auto fold = fold_hiding_offset(state, offset);
    return fold ? state.buffer().cursor_boundary(state.text().line_end_offset(fold->start_line)) : offset;
}

size_t next_word_boundary(const InputBaseState& state, size_t offset) {
    // Stops between words would show where the words of a masked text lie, so the caret goes
    // straight to the end.
    if (state.settings.masked)
        return state.text().size();
    return state.buffer().cursor_boundary(next_word_end(state.text(), offset), Bias::Right);
}

size_t previous_word_boundary(const InputBaseState& state, size_t offset) {
    return state.settings.masked ? 0
                                 : state.buffer().cursor_boundary(previous_word_start(state.text(), offset));
}

size_t start_of_line_at(const InputBaseState& state, size_t offset, Affinity affinity) {
    const size_t start = row_at(state, offset, affinity).start;
    return start != offset ? start : TextSelector::line_range(state.text(), offset).start;
}

size_t end_of_line_at(const InputBaseState& state, size_t offset, Affinity affinity) {
    const size_t end = row_at(state, offset, affinity).end;
    return end != offset ? end : TextSelector::line_range(state.text(), offset).end;
}

Affinity affinity_of(const InputBaseState& state, const CursorSelection& selection) {
    // The state keeps one affinity, which belongs to the active selection; other carets count as
    // at a row's start.
    return selection.id == state.selections().active().id ? state.line_end_affinity : Affinity::RowStart;
}

void move_to_with_affinity(InputBaseState& state, size_t offset, Affinity affinity) {
    const size_t caret = state.buffer().cursor_boundary(offset);
    select_only(state, Range::at(caret));
    // `select_only` keeps the direction, which an empty selection must not inherit from the one
    // before.
    state.buffer().selections().active_mut().reversed = false;
    state.line_end_affinity = affinity;
    scroll_to_with_padding(state, caret);
    pause_blink_cursor(state);
    // Comes after the caret and the affinity are set, since the column is measured from both.
    update_preferred_column(state);
    state.dismiss_suggestions();
}

void select_to_with_affinity(InputBaseState& state, size_t offset, Affinity affinity) {
    state.kind().clear_inline_completion(state);
    state.line_end_affinity = affinity;

    auto& buffer = state.buffer();
    auto& active = buffer.selections().active_mut();
    const size_t head = buffer.cursor_boundary(offset);
    if (const auto& anchor = state.drag_anchor) {
        active.set_head(round_to_unit(state.text(), *anchor, head));
        // With the word 4..7 as anchor, a head at 12 in a word 10..14 rounds to 14 and gives
        // 4..14; a head at 2 in a word 0..3 rounds to 0, and the hull gives 0..7.
        active.set_range(active.range().hull(anchor->range));
    } else {
        active.set_head(head);
    }
    active.set_range(buffer.normalize_token_range(active.range()));
    if (active.empty())
        update_preferred_column(state);
    state.notify();
}

void set_selected_range_with_direction(InputBaseState& state, Range range, bool reversed) {
    const auto [start, end] = state.buffer().normalize_token_range(range);
    // An anchor left by an earlier word or line selection would round the head and widen the
    // range.
    state.drag_anchor.reset();
    // The end that stays put is set first, then the head: 3..8 reversed puts the caret at 8 and
    // extends to 3.
    move_to_with_affinity(state, reversed ? end : start);
    select_to_with_affinity(state, reversed ? start : end);
}

void set_cursor_position(InputBaseState& state, Position position) {
    move_to_with_affinity(state, position_to_offset(state.text(), position));
    state.focus();
    pause_blink_cursor(state);
}

void select_word(InputBaseState& state, size_t offset) {
    const auto& text = state.text();
    // Where no word is found, the selection and the drag anchor stay as they were.
    if (const auto word =
            state.settings.masked ? Range{0, text.size()} : TextSelector::word_range(text, offset))
        select_unit(state, *word, DragAnchor::Word);
}

void select_line(InputBaseState& state, size_t offset) {
    select_unit(state, TextSelector::line_range(state.text(), offset), DragAnchor::Line);
}

void select_all(InputBaseState& state) {
    select_only(state, {0, state.text().size()});
}

void update_preferred_column(InputBaseState& state) {
    state.buffer().selections().active_mut().preferred_column =
        measured_goal(state, {state.cursor(), state.line_end_affinity});
}

}  // namespace quorbin::tamsi::base::input
