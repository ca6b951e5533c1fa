#pragma once

#include "platform/input/action.h"

namespace quorbin::application::visual::editor {

/// Switches between the source and the visual editor.
QUORBIN_ACTION(visual, ToggleVisual);
/// Shows the chunk under the caret as LaTeX, or back as a document.
QUORBIN_ACTION(visual, EditAsLatex);

void register_visual_actions();

}  // namespace quorbin::application::visual::editor
