#pragma once

// Folding the blocks of the source editor. Each does nothing unless the source editor shows a LaTeX file.
namespace quorbin {
class Context;
}
namespace quorbin::tamsi::base::input {
class InputBaseState;
}
namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::fold {

/// Folds the innermost block around the caret, or unfolds it; a caret that the fold would hide goes to the
/// block's first line.
void toggle_fold(Workspace& workspace, Context& window);
/// Folds every block, and moves a caret that this hides to the first line of the outermost fold.
void fold_all(Workspace& workspace, Context& window);
void unfold_all(Workspace& workspace, Context& window);

/// Makes a folded block end in a "…" tag.
void show_placeholder(tamsi::base::input::InputBaseState& editor);

}  // namespace quorbin::application::fold
