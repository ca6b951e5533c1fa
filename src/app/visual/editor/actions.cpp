/*
 * Registers the two actions that the header declares, in a single call.
 */
#include "app/visual/editor/actions.h"

#include "platform/input/action.h"

namespace quorbin::application::visual::editor {

void register_visual_actions() {
    register_actions<ToggleVisual, EditAsLatex>();
}

}  // namespace quorbin::application::visual::editor
