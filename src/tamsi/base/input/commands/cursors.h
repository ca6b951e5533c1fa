#pragma once

#include "tamsi/base/input/geometry.h"

/// Getting more than one cursor, in a text area or a code editor.
namespace quorbin::tamsi::base::input {

/// Adds a caret `rows` display rows below each head (above, if negative), where there is none yet.
void add_cursor_vertical(InputBaseState& state, ptrdiff_t rows);

/// Adds a caret at `offset`, unless a selection holds it already.
void add_cursor_at(InputBaseState& state, size_t offset);

/// Selects the rectangle between two corners, one selection a row. The topmost is the active one.
void build_columnar_selection(InputBaseState& state, ColumnAnchor anchor, ColumnAnchor head);

}  // namespace quorbin::tamsi::base::input
