#pragma once

#include "tamsi/base/input/buffer/position.h"
#include "tamsi/base/input/buffer/selections.h"

/// Placing carets and selections, and the places where they stop. Offsets may be anything: they are moved to
/// where a caret can stand.
namespace quorbin::tamsi::base::input {

class InputBaseState;

/// One grapheme further, stepping over tokens and folded lines.
size_t next_boundary(const InputBaseState& state, size_t offset);
size_t previous_boundary(const InputBaseState& state, size_t offset);

/// One word further, outside tokens. Masked text is a single word.
size_t next_word_boundary(const InputBaseState& state, size_t offset);
size_t previous_word_boundary(const InputBaseState& state, size_t offset);

/// The ends of the buffer line, without its line break. A wrapping code editor first stops at the ends of the
/// row.
size_t start_of_line_at(const InputBaseState& state, size_t offset, Affinity affinity);
size_t end_of_line_at(const InputBaseState& state, size_t offset, Affinity affinity);

/// The affinity with which the head of `selection` shows.
Affinity affinity_of(const InputBaseState& state, const CursorSelection& selection);

/// Leaves one caret, at `offset` and in view.
void move_to_with_affinity(InputBaseState& state, size_t offset, Affinity affinity = Affinity::RowStart);
/// Moves the head of the active selection, by words or lines while there is a drag anchor. Does not scroll.
void select_to_with_affinity(InputBaseState& state, size_t offset, Affinity affinity = Affinity::RowStart);

/// Makes `range` the only selection, with the caret at its start if `reversed`.
void set_selected_range_with_direction(InputBaseState& state, Range range, bool reversed = false);
/// Puts the caret at `position` and focuses the input.
void set_cursor_position(InputBaseState& state, Position position);

/// These select what a double and a triple click at `offset` do, and make it the drag anchor.
void select_word(InputBaseState& state, size_t offset);
void select_line(InputBaseState& state, size_t offset);
/// Does not scroll.
void select_all(InputBaseState& state);

/// Makes vertical moves aim at where the active caret is now.
void update_preferred_column(InputBaseState& state);

}  // namespace quorbin::tamsi::base::input
