/*
 * Turns a computed edit into one change of an editor's text, followed by its selection. The edit
 * is first fitted to the editor's line ends, and the entity overload does the same inside an
 * update of the editor.
 */
#include "app/common/edit_in_editor.h"

#include "latex/editing/edit.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/commands/editing.h"
#include "tamsi/base/input/state.h"

namespace quorbin::application {

using tamsi::base::input::InputBaseState;
using tamsi::base::input::TextReplacement;

latex::editing::Edit fitted_to(const InputBaseState& editor, const latex::editing::Edit& edit) {
    return edit.with_line_ends_of(editor.text(), tamsi::base::input::line_break_at(editor, edit.range.start));
}

void apply_to_editor(InputBaseState& editor, const latex::editing::Edit& edit) {
    const latex::editing::Edit fitted = fitted_to(editor, edit);
    // An edit never lands inside a composition: what was composed so far is kept first.
    if (editor.marked_range())
        editor.unmark_text();
    auto& history = editor.buffer().history();
    // Broken here and again at the end, so that the edit joins neither the typing before it nor
    // the typing after it.
    history.break_transaction_coalescing();
    // An edit that removes and inserts nothing just moves the selection.
    if (!fitted.text.empty() || !fitted.range.empty())
        editor.change_text(TextReplacement::ranges({{fitted.range, fitted.text}}));
    // Set after the change, so that its offsets are taken in the changed text.
    tamsi::base::input::set_selected_range_with_direction(editor, fitted.selection);
    history.break_transaction_coalescing();
}

void apply_in_editor(const Entity<InputBaseState>& editor, const latex::editing::Edit& edit) {
    editor.update([&](InputBaseState& state) { apply_to_editor(state, edit); });
}

}  // namespace quorbin::application
