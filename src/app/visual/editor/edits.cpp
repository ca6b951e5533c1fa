/*
 * Writes edits, undo steps and selections into the source text and then has the projection follow.
 * Source changes run inside write_source and are followed by sync, so later reads of the
 * projection see the new text. Commands take the opposite order first: they sync, ask the LaTeX
 * rules for an outcome on the projection, and hand a resulting edit to apply. Selection and raw
 * mode changes also set reveal, which later frames count down while scrolling the caret into view.
 */
#include "app/common/edit_in_editor.h"
#include "app/visual/editor/editor.h"
#include "app/visual/toolbar/commands.h"
#include "latex/editing/edit.h"
#include "latex/rules/commands.h"
#include "platform/window/context.h"
#include "tamsi/base/input/buffer/input_buffer.h"
#include "tamsi/base/input/buffer/undo_manager.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::visual::editor {

using tamsi::base::input::EditKind;
using tamsi::base::input::EditOrigin;
using tamsi::base::input::HistoryDirection;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::TextReplacement;

void VisualEditor::apply(const latex::editing::Edit& edit, Context&) {
    dismiss_completion();
    typing_started();
    write_source([&](InputBaseState& state) {
        state.unmark_text();
        apply_to_editor(state, edit);
    });
    sync(SyncReason::Internal);
}

void VisualEditor::apply_typed(const latex::editing::Edit& edit, Context&) {
    apply_as(edit, EditKind::Typing);
}

void VisualEditor::apply_deleted(const latex::editing::Edit& edit, bool forward, Context&) {
    apply_as(edit, forward ? EditKind::DeleteForward : EditKind::DeleteBackward);
}

// Shared by typing and deletion: unlike apply, it passes the origin and kind along with the
// change.
void VisualEditor::apply_as(const latex::editing::Edit& edit, EditKind kind) {
    dismiss_completion();
    typing_started();
    write_source([&](InputBaseState& state) {
        state.unmark_text();
        // Fitted inside the write, after the marked text has ended, so the range and the selection
        // below both belong to the state being changed.
        const latex::editing::Edit fitted = fitted_to(state, edit);
        state.change_text(TextReplacement::ranges({{fitted.range, fitted.text}}),
                          {.edit = {.origin = EditOrigin::Typed, .kind = kind}});
        // The selection is written only when the change did not already leave it where the edit
        // wants it.
        if (state.selections().active_range() != fitted.selection)
            tamsi::base::input::set_selected_range_with_direction(state, fitted.selection);
    });
    sync(SyncReason::Internal);
}

void VisualEditor::apply_edit(std::uint8_t kind, const EditSource& edit, Context& window) {
    // The selection's offsets come from the source but are looked up in the projection, so the two
    // must agree before the command runs.
    sync(SyncReason::Internal);
    const auto& active = source->selections().active();
    namespace commands = latex::rules::balance::commands;
    const auto outcome =
        commands::command(projection, active.start, active.end, static_cast<commands::CommandKind>(kind),
                          [&](std::string_view text, Range range) { return edit(text, range); });
    // An outcome that is neither an edit nor a refusal changes nothing.
    if (const auto* made = outcome.as_edit())
        return apply(*made, window);
    // The flag rests on the numeric order of CommandKind: moving an enumerator across Insert
    // changes how its refusal is shown.
    if (const auto* refusal = outcome.refusal())
        toolbar::show_refused(*this, kind < static_cast<std::uint8_t>(commands::CommandKind::Insert),
                              *refusal, window);
}

void VisualEditor::history(bool undo, Context&) {
    // Taken once by caret_step, which logs the latency from this key to the paint.
    last_key_at = now();
    typing_started();
    write_source([&](InputBaseState& state) {
        state.replay_history(undo ? HistoryDirection::Undo : HistoryDirection::Redo);
    });
    sync(SyncReason::Internal);
}

// The ends may come in either order: anchor 9 and head 4 are written as 4 to 9 with the reversed
// flag set, while equal ends give an empty, unreversed range.
void VisualEditor::select(std::size_t anchor, std::size_t head_at, CaretIntent intent) {
    // An Enter that wrote nothing is given back by the Backspace right after it; once the caret has gone
    // elsewhere, a Backspace where that Enter left it does what Backspace does. What an Enter wrote is still
    // given back there, since the join of the paragraphs could not tell a word that it split.
    std::erase_if(entered, [](const Entered& each) { return each.written.empty() && each.replaced.empty(); });
    left_in_blanks.reset();
    dismiss_completion();
    hover.close();
    restart_blink();
    switch (intent.kind) {
    case CaretIntent::Kind::Moved:
        after = intent.after;
        goal = intent.goal;
        reveal = reveal_steps;
        break;
    case CaretIntent::Kind::Reset:
        after = true;
        goal = {};
        reveal = reveal_steps;
        break;
    // A pointer selection drops the kept column but leaves reveal alone, so the click itself asks
    // for no scroll.
    case CaretIntent::Kind::Pointer:
        after = intent.after;
        goal = {};
        break;
    case CaretIntent::Kind::Keep: break;
    }
    write_selection(std::min(anchor, head_at), std::max(anchor, head_at), head_at < anchor);
    sync(SyncReason::Internal);
}

void VisualEditor::toggle_raw() {
    const auto chunks = projection.chunks();
    // Without chunks, the size minus one below would wrap around to a huge index.
    if (!shown || chunks.empty())
        return;
    const std::size_t index = std::min(projection.chunk_at(At{head()}), chunks.size() - 1);
    const auto id = chunks[index].id;
    // One chunk at most is raw. With chunk A raw and the caret in B, a toggle makes B raw in its
    // place, and a second toggle there leaves none.
    projection.set_raw_chunk(projection.raw_chunk() == id ? std::nullopt : std::optional(id));
    reveal = reveal_steps;
    sync(SyncReason::Internal);
}

}  // namespace quorbin::application::visual::editor
