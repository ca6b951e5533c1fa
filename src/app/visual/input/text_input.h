#pragma once

#include "support/range.h"
#include "support/rope.h"
#include "support/utf16.h"

namespace quorbin::tamsi::base::input {
class InputBaseState;
}

// The platform's text input speaks UTF-16 offsets into the source text of the source editor's state.

namespace quorbin::application::visual::input {

/// A composition as it began: the source then, and the range it began over.
struct Composing {
    Rope text;
    Range range;
    /// It began in a table cell, where its commit must go through the typing rules whatever it holds.
    bool in_cell = false;
};

/// UTF-16 offsets as bytes of the state's text; offsets beyond it are its end.
Range bytes(const tamsi::base::input::InputBaseState& state, Utf16Range units);
/// Bytes of the state's text as UTF-16 offsets; offsets beyond it are its end.
Utf16Range utf16(const tamsi::base::input::InputBaseState& state, Range bytes);

}  // namespace quorbin::application::visual::input
