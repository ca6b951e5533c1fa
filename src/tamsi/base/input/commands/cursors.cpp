/*
 * Turns one cursor into several: by a row step from each existing head, by a single offset, or by
 * a rectangle of columns. Offsets are snapped to places where a caret can stand before they are
 * used. Whenever cursors are added, undo coalescing is broken, so that edits before and after stay
 * separate steps.
 */
#include "tamsi/base/input/commands/cursors.h"

#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"

#include <algorithm>
#include <unordered_set>

namespace quorbin::tamsi::base::input {

namespace {

void add_caret(InputBaseState& state, size_t offset, std::optional<GoalColumn> goal) {
    auto& selections = state.buffer().selections();
    auto caret = selections.make(Range::at(offset));
    caret.preferred_column = goal;
    selections.add(caret);
}

}  // namespace

void add_cursor_vertical(InputBaseState& state, ptrdiff_t rows) {
    pause_blink_cursor(state);
    state.buffer().history().break_transaction_coalescing();

    // A copy: the loop below adds to the live list, and the final size check needs the old count.
    const auto sources = state.selections().list();
    std::unordered_set<size_t> occupied;
    for (const auto& source : sources)
        occupied.insert(source.head());

    for (const auto& source : sources) {
        const CaretPlace head{source.head(), affinity_of(state, source)};
        // The new caret inherits this goal, so a short row on the way does not lose the column for
        // the next press.
        const auto goal = source.preferred_column ? source.preferred_column : measured_goal(state, head);
        const auto target = vertical_target(state, head, goal, rows);
        if (!target)
            continue;
        // With heads on rows 3 and 4 and a step of 1, the first lands on the occupied place in row
        // 4 and is dropped, if the columns agree; the second adds a caret on row 5.
        if (const size_t offset = state.buffer().cursor_boundary(target->offset);
            occupied.insert(offset).second)
            add_caret(state, offset, goal);
    }
    if (state.selections().size() > sources.size())
        scroll_to_with_padding(state, state.selections().list().back().head());
    state.notify();
}

void add_cursor_at(InputBaseState& state, size_t offset) {
    offset = state.buffer().cursor_boundary(offset);
    // The start is tested by itself so that a caret, whose range is empty, counts as holding its
    // own offset.
    auto holds_offset = [&](const auto& selection) {
        return selection.start == offset || selection.range().contains(offset);
    };
    if (std::ranges::any_of(state.selections(), holds_offset))
        return;
    state.buffer().history().break_transaction_coalescing();
    add_caret(state, offset, measured_goal(state, {offset}));
    state.notify();
}

void build_columnar_selection(InputBaseState& state, ColumnAnchor anchor, ColumnAnchor head) {
    auto& buffer = state.buffer();
    std::vector<CursorSelection> rows;
    for (const auto [start, end] : columnar_ranges(state, anchor, head))
        rows.push_back(
            buffer.selections().make({buffer.cursor_boundary(start), buffer.cursor_boundary(end)}));
    buffer.history().break_transaction_coalescing();
    buffer.selections().replace_all(std::move(rows));
    state.notify();
}

}  // namespace quorbin::tamsi::base::input
