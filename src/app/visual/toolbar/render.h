#pragma once

#include "app/visual/toolbar/state.h"
#include "app/visual/toolbar/toolbar.h"
#include "app/visual/toolbar/tools.h"
#include "platform/element/element.h"
#include "platform/entity/entity.h"

#include <array>
#include <vector>

namespace quorbin {
class Context;
}
namespace quorbin::tamsi {
class PopupMenu;
}
namespace quorbin::application::visual::editor {
class VisualEditor;
}

// The toolbar row above the rendered document, its menus and what its tools do.
namespace quorbin::application::visual::toolbar {

/// The row: the tools that fit, the "More" menu of those that do not, and the LaTeX toggle at its end.
Element render_toolbar(editor::VisualEditor& editor, Context& context);

/// Once the hidden editor has rested, draws the row's icons ahead in its window, one at a time while no input
/// waits, so that the editor's first showing finds them ready. Asked again, does nothing.
void draw_icons_ahead(editor::VisualEditor& editor);

/// Runs a tool: an action dispatched to the editor's focus, or a command on the editor.
void press(editor::VisualEditor& editor, Tool tool, Context& context);

/// Gives the focus back to the editor once the present event is over, so that a closing menu keeps none.
void defer_focus(const editor::VisualEditor& editor, Context& context);

void heading_menu(tamsi::PopupMenu& menu, const ToolbarState& state, WeakEntity<editor::VisualEditor> editor);
void table_menu(tamsi::PopupMenu& menu, const ToolbarState& state, WeakEntity<editor::VisualEditor> editor);
void more_menu(tamsi::PopupMenu& menu, const std::vector<Tool>& tools, const ToolbarState& state,
               WeakEntity<editor::VisualEditor> editor, Context& context);

/// The preset sizes of the More menu's table submenu.
inline constexpr std::array<TableSize, 6> table_presets = {{{2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}, {5, 5}}};

}  // namespace quorbin::application::visual::toolbar
