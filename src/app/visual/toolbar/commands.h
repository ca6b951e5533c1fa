#pragma once

#include "app/visual/toolbar/state.h"
#include "app/visual/toolbar/toolbar.h"
#include "latex/rules/commands.h"
#include "latex/rules/table.h"

#include <optional>
#include <string>

namespace quorbin {
class Context;
}
namespace quorbin::application::visual::editor {
class VisualEditor;
}

// The toolbar's commands on the visual editor: its snapshot of the selection, block commands that need the
// editor's caret, and the requests that the workspace answers with its dialogs. The selection is always the
// source's, read at the moment of the call.
namespace quorbin::application::visual::toolbar {

using latex::rules::balance::commands::CommandKind;

ToolbarState toolbar_state(const editor::VisualEditor& editor);

/// Shows a refused command's sentence. A block command refused where a place refuses blocks says where,
/// through the one refusal notification; any other refusal is an ordinary notification.
void show_refused(editor::VisualEditor& editor, bool block, std::string message, Context& context);

/// Finds the nearest spot that takes a float and leaves the caret on it; none, with the caret where it was
/// and the last refusal shown, when no spot does.
std::optional<FloatPlace> place_float(editor::VisualEditor& editor, Context& context);

/// A table float of that size at the nearest spot that takes one.
void insert_table(editor::VisualEditor& editor, std::size_t rows, std::size_t columns, Context& context);

/// A command of the table menu at the caret.
void table_command(editor::VisualEditor& editor, const latex::rules::table::TableCommand& command,
                   Context& context);

/// Hands the request to the workspace's dialog once the present update has ended; nothing without one.
void request_figure(editor::VisualEditor& editor, FigureRequest request, Context& context);
void request_link(editor::VisualEditor& editor, Context& context);

/// Runs a command through the checks of its kind at the selection, shows a refusal, and gives the editor
/// the focus.
void run(editor::VisualEditor& editor, CommandKind kind, latex::rules::balance::commands::Command command,
         Context& context);

}  // namespace quorbin::application::visual::toolbar
