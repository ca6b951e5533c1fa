#pragma once

namespace quorbin {
class Context;
}

namespace quorbin::tamsi::base::input {

class InputBaseState;
struct EditBatch;

/// How the text of an input is shown: its rows, its annotations, its scroll position and its last layout.
struct InputDisplay {
    explicit InputDisplay(Context& context);
};

/// Moves decorations, folds and wrapped rows through one batch of edits, empties the diagnostics, and fits an
/// auto-growing input to its new rows. Undo and redo may call it several times over, so the text to go by is
/// that of the batch, not that of the state.
void follow_edits(InputBaseState& state, const EditBatch& batch);

}  // namespace quorbin::tamsi::base::input
