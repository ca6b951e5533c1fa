/*
 * Carries an edit made from the current selection to the editor that is showing the open LaTeX
 * file. `edit_selection` and the shorter `apply_edit` both end in the overload that takes a kind,
 * which does nothing unless a LaTeX file is open. From there the edit function goes to the visual
 * editor, or runs on the source text, where the kind plays no part.
 */
#include "app/common/edit_in_editor.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/workspace.h"
#include "latex/editing/edit.h"
#include "latex/rules/commands.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application {

using namespace tamsi::base::input;

void Workspace::edit_selection(CommandKind kind, const EditFunction& edit, Context& window) {
    if (source->focus_handle().is_focused(window))
        apply_edit(kind, edit, window);
}

void Workspace::apply_edit(const EditFunction& edit, Context& window) {
    apply_edit(static_cast<CommandKind>(latex::rules::balance::commands::CommandKind::Insert), edit, window);
}

void Workspace::apply_edit(CommandKind kind, const EditFunction& edit, Context& window) {
    if (!latex_open())
        return;
    if (!source_shown()) {
        return visual_editor.update(
            [&](visual::editor::VisualEditor& editor) { editor.apply_edit(kind, edit, window); });
    }
    apply_to_source(edit, window);
}

void Workspace::apply_to_source(const EditFunction& edit, Context& window) {
    const std::string text = source->value();
    // The function only works out a change from the text and the selected range, so a failure is
    // shown and leaves the source untouched.
    const Result<latex::editing::Edit> made = edit(text, source->selections().active_range());
    if (!made)
        return tamsi::push_notification(window, made.error().message());
    apply_in_editor(source, *made);
}

}  // namespace quorbin::application
