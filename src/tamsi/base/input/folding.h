#pragma once

#include "support/range.h"
#include "tamsi/base/input/buffer/position.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/display/fold_range.h"

#include <optional>
#include <span>
#include <vector>

/// Folding a code editor. None of this does anything while folding is off.
namespace quorbin::tamsi::base::input {

class InputBaseState;
class InputHighlighter;

void fold_all(InputBaseState& state);
void unfold_all(InputBaseState& state);
/// Returns whether a block that can be folded starts at `line`.
bool set_folded(InputBaseState& state, size_t line, bool folded);
/// Opens every fold that hides `position`. Returns whether there was one.
bool unfold_at(InputBaseState& state, Position position);

/// The outermost fold that hides `line`.
std::optional<FoldRange> fold_hiding(const InputBaseState& state, size_t line);

void set_fold_candidates(InputBaseState& state, std::vector<FoldRange> candidates);
/// Asks `highlighter` anew for the candidates around the text that an edit `inserted`. Until it has read the
/// text, the candidates stay where the edit moved them. `points` are those of `inserted`, if known.
void update_fold_candidates(InputBaseState& state, InputHighlighter& highlighter,
                            std::span<const Range> inserted, std::span<const RangePoints> points = {});

}  // namespace quorbin::tamsi::base::input
