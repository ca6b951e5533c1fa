/*
 * Keeps the two ends of a LaTeX environment in step while the user edits the source. Finishing a
 * `\begin` adds the lines that close it, and changing its name changes the matching `\end`. A
 * typed `}` is handled in two steps: `note_typed_brace` records the caret and the time at key
 * down, and `brace_typed` acts once the caret has moved. Changes to a name, typed or picked from
 * the completions, arrive as edit events in `environment_edited` instead.
 */
#include "app/workspace/environments/environments.h"

#include "app/common/edit_in_editor.h"
#include "app/workspace/language/completions.h"
#include "app/workspace/workspace.h"
#include "latex/editing/edit.h"
#include "latex/editing/environment.h"
#include "platform/input/events.h"
#include "platform/window/context.h"
#include "support/strings.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/features/completion.h"
#include "tamsi/base/input/state.h"

#include <chrono>
#include <memory>

namespace quorbin::application::environments {

namespace editing = latex::editing;
using namespace tamsi::base::input;

namespace {

/// A brace whose text arrives later than this was not typed by the key that was noted.
constexpr auto brace_delay = std::chrono::milliseconds(300);
constexpr std::string_view begin_prefix = "\\begin{";

bool composing(const InputBaseState& editor) {
    return editor.marked_range().has_value();
}

bool typed_in_editor(const Workspace& workspace, Context& window) {
    return workspace.source->focus_handle().contains_focused(window);
}

/// After a brace key went down: closes the `\begin` whose name it ended.
void brace_typed(Workspace& workspace) {
    if (!workspace.typed_brace)
        return;
    const InputBaseState& editor = *workspace.source;
    const TypedBrace noted = *workspace.typed_brace;
    // The brace's text has not arrived yet, so the note is kept for the next change.
    if (editor.cursor() == noted.caret)
        return;
    // Cleared before any edit is made, so that news of the closing edit itself finds no note and
    // can't close twice.
    workspace.typed_brace.reset();
    if (editor.cursor() != noted.caret + 1 || now() - noted.at >= brace_delay || !workspace.latex_open() ||
        composing(editor))
        return;
    // The one line is searched first, so that the whole text is read only when it holds a
    // `\begin{` before the brace.
    const Rope& text = editor.text();
    const size_t line_start = text.line_start_offset(text.offset_to_row(noted.caret));
    if (!text.slice({line_start, noted.caret}).contains(begin_prefix))
        return;
    if (const auto closing = editing::close_begin(editor.value(), noted.caret))
        apply_in_editor(workspace.source, *closing);
}

/// Writes the pick and the lines that close it as one undo step, when undoing the pick gives back the text
/// it was made on; otherwise adds the closing lines as a step of their own.
void merge_into_pick(Workspace& workspace, const InputEdit& pick, std::string_view inserted,
                     const editing::Edit& closing) {
    workspace.source.update([&](InputBaseState& editor) {
        const Rope after = editor.text();
        const size_t replaced = pick.old_end - pick.start;
        // `closing` counts in the text after the pick, and its end is moved back to the text
        // before it. If `it` at 7 to 9 became `itemize`, ending at 14, a closing range that ends
        // at 15 ends here at 9 + 15 - 7 - 7 = 10.
        const editing::Edit combined{
            std::string(inserted) + closing.text,
            {pick.start, pick.old_end + closing.range.end - pick.start - inserted.size()},
            closing.selection};
        editor.replay_history(HistoryDirection::Undo);
        const Rope& before = editor.text();
        // One undo may take back more than the pick, so the text around it is compared. The sizes
        // come first: once they agree, `old_end` is known to lie within `before`.
        const bool restored =
            before.size() + inserted.size() == after.size() + replaced &&
            before.slice({0, pick.start}) == after.slice({0, pick.start}) &&
            before.slice({pick.old_end, before.size()}) == after.slice({pick.new_end, after.size()});
        if (restored) {
            apply_to_editor(editor, combined);
        } else {
            editor.replay_history(HistoryDirection::Redo);
            apply_to_editor(editor, closing);
        }
        dismiss_completion_overlay(editor);
    });
}

void environment_edited(Workspace& workspace, const InputEditsEvent& event, Context& window) {
    // Several edits at once, as from several carets, leave no single name to follow.
    if (event.edits.size() != 1)
        return;
    const EditRecord& record = event.edits.front();
    const InputEdit& change = record.edit;
    const Rope after = record.text();
    // Only the changed line is read on every keystroke; the whole text only once a rule may apply. Text
    // typed after a `\begin{…}` on its line, as in a theorem's first line, is in no name to follow.
    const size_t row = after.offset_to_row(change.start);
    const size_t line_start = after.line_start_offset(row);
    const std::string line = after.slice({line_start, after.line_end_offset(row)});
    const std::string_view before = std::string_view(line).substr(0, change.start - line_start);
    const std::string inserted = after.slice({change.start, change.new_end});
    const bool picked = language::environment_picked(window.handle().id(), {change.start, change.old_end});
    const bool renames =
        editing::in_begun_name(line, {change.start - line_start, change.new_end - line_start});
    // The pick must replace the name from its first letter: in `\begin{it`, one that replaces `it`
    // leaves exactly `\begin{` before it.
    const bool closes = picked && before.ends_with(begin_prefix);

    // Offsets below count in the text this edit left, so an editor that has since moved on is left
    // alone. A line break or `}` in the insertion ends the name instead of changing it.
    const InputBaseState& editor = *workspace.source;
    if (!(renames || closes) || inserted.find_first_of("\n}") != std::string::npos ||
        !workspace.latex_open() || composing(editor) ||
        !(editor.text().is_same(after) || editor.text() == after))
        return;

    const std::string text = after.to_string();
    const size_t replaced = change.old_end - change.start;
    if (const auto renamed =
            renames ? editing::renamed_end(text, {change.start, change.new_end}, replaced) : std::nullopt) {
        // The user is still in the `\begin` name while the `\end` changes, so the selection is
        // kept across the edit.
        const Range kept = editor.selections().active_range();
        apply_in_editor(workspace.source, {renamed->name, renamed->range, kept});
        workspace.source.update(
            [&](InputBaseState& source) { set_selected_range_with_direction(source, kept); });
        return;
    }
    // Reached only when no `\end` was renamed, so a pick inside an existing pair doesn't add a
    // second one.
    if (closes) {
        if (const auto closing = editing::close_begin(text, change.new_end))
            merge_into_pick(workspace, change, inserted, *closing);
    }
}

}  // namespace

void follow_environments(Workspace& workspace) {
    workspace.keep(workspace.observe(workspace.source, &brace_typed));
    workspace.keep(
        workspace.subscribe_in<InputEditsEvent>(workspace.window(), workspace.source, &environment_edited));
}

void note_typed_brace(Workspace& workspace, const KeyDownEvent& event, Context& window) {
    const Modifiers& held = event.keystroke.modifiers;
    // Control rules the key out only without Alt, since some layouts type `}` with AltGr, which
    // can arrive as both.
    const bool brace = event.keystroke.text == "}" && !held.secondary() && !(held.control && !held.alt);
    // Any other key drops the note, so a brace is never matched with later typing.
    if (!brace || !typed_in_editor(workspace, window)) {
        workspace.typed_brace.reset();
        return;
    }
    workspace.typed_brace = std::make_unique<TypedBrace>(TypedBrace{workspace.source->cursor(), now()});
}

}  // namespace quorbin::application::environments
