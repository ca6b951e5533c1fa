/*
 * Carries out the keys that delete, break lines, indent and dismiss. The deletions share
 * `delete_to`: each gives it a function from a caret to the offset to delete up to, and it grows
 * the carets into ranges and removes them in one change. Line breaks and indentation build their
 * edits first and apply them together, so all offsets refer to the text before the change. The
 * returned outcome tells the caller whether the key was used or should travel on.
 */
#include "tamsi/base/input/commands/editing.h"

#include "support/function_ref.h"
#include "support/strings.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/language/auto_close.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/touch.h"

namespace quorbin::tamsi::base::input {

namespace {

using DeletionTarget = FunctionRef<size_t(size_t caret, Affinity affinity)>;

/// Deletes each selection, and from each caret to its `target`. Presses merge as `kind` while there are only
/// carets.
void delete_to(InputBaseState& state, DeletionTarget target, EditKind kind = EditKind::Other) {
    if (!state.is_editable())
        return;
    state.unmark_text();

    // A copy, so that the state's own list still holds the original carets when the undo options
    // are filled in below.
    auto doomed = state.selections().list();
    for (auto& selection : doomed) {
        if (selection.empty())
            selection.set_range(
                Range::between(selection.start, target(selection.start, affinity_of(state, selection))));
    }
    // Nothing to delete, as for a lone caret at the end of the text with a forward deletion.
    // Leaving here avoids an empty undo step.
    if (std::ranges::all_of(doomed, &CursorSelection::empty))
        return;

    // Undo is to bring back the carets, not the ranges they grew into.
    EditOptions options{.kind = state.selections().all_empty() ? kind : EditKind::Other,
                        .selections_before = state.selections().list()};
    // The change replaces whatever is selected, so the grown ranges have to be in place before it.
    // The options must be built earlier still, as they read the old selections.
    state.buffer().selections().replace_all(std::move(doomed));
    state.change_text(TextReplacement::selections(""), {.edit = std::move(options)});

    // Deleting a character revises the word being completed, as typing one does.
    if (kind != EditKind::Other)
        state.kind().on_text_typed(state, "");
}

/// Puts the brackets around the caret on lines of their own, with the caret on an indented line between them.
void split_brackets(InputBaseState& state) {
    // With `{}` on an unindented line, the caret at 1 and a tab of four spaces, `outer` is a line
    // feed and `inner` a line feed and four spaces. The text written is `inner` and then `outer`,
    // and the caret goes to 1 + 5 = 6, the end of the indented line, with the closing bracket on
    // the line after.
    const size_t caret = state.cursor();
    const auto outer = std::string(line_break_at(state, caret)) +
                       line_indentation(state.text(), state.text().offset_to_row(caret));
    const auto inner = outer + state.layout_mode.tab_size().to_string();
    state.change_text(
        TextReplacement::selections(inner + outer),
        {.edit = {.selections_after = {state.selections().active().collapsed_to(caret + inner.size())}}});
}

void break_lines(InputBaseState& state) {
    state.unmark_text();
    const auto* language = state.layout_mode.auto_indent_language();
    if (language && caret_is_between_brackets(state.buffer(), *language))
        return split_brackets(state);

    // Each selection yields an edit of its own, so no two of them may cover the same text.
    state.buffer().selections().merge_overlapping();
    std::vector<TextEdit> edits;
    for (const auto& selection : state.selections()) {
        auto& edit =
            edits.emplace_back(selection.range(), std::string(line_break_at(state, selection.range().start)));
        // The indent is worked out from the unedited text, as the edits go in only after the loop.
        // `language` may be null here. A plain text area gets the bare line break.
        if (state.is_code_editor())
            edit.text += indent_of_next_line_at(state.text(), selection.head(), state.layout_mode.tab_size(),
                                                language);
    }
    state.change_text(TextReplacement::ranges(std::move(edits)));
}

/// An auto-growing text area is a field of a form, where Tab moves the focus.
bool can_indent(const InputBaseState& state) {
    return state.is_editable() && !state.layout_mode.auto_grow();
}

// Without edits, as when there is nothing to outdent, neither an undo step nor a scroll happens.
void apply_indent(InputBaseState& state, IndentEdits indent) {
    if (indent.edits.empty())
        return;
    state.change_text(TextReplacement::ranges(std::move(indent.edits)),
                      {.edit = {.kind = EditKind::Other, .selections_after = std::move(indent.selections)}});
    scroll_to_with_padding(state, state.cursor());
}

// The answer matters to `escape`: true ends that key press, false lets it try the next thing to
// dismiss.
bool remove_extra_cursors(InputBaseState& state) {
    if (state.selections().size() == 1)
        return false;
    state.buffer().history().break_transaction_coalescing();
    state.buffer().selections().remove_all_but_active();
    state.notify();
    return true;
}

}  // namespace

std::string_view line_break_at(const InputBaseState& state, size_t offset) {
    const auto* editor = state.layout_mode.code_editor();
    if (!editor || !editor->keeps_line_breaks)
        return "\n";
    const Rope& text = state.text();
    // A text of one line has no break to imitate, so the remembered one is used.
    if (text.lines_len() == 1)
        return editor->line_break;
    // In "a\r\nb" with the offset on the last row, the row ends at the text's end, 4. The line
    // feed looked at is therefore the one before the row's start, 3 - 1 = 2, and the '\r' at 1
    // makes the answer "\r\n".
    const size_t row = text.offset_to_row(offset);
    // The last line has no break of its own.
    const size_t line_feed = text.line_end_offset(row) < text.size() ? text.line_end_offset(row)
                             : row > 0                               ? text.line_start_offset(row) - 1
                                                                     : text.size();
    return line_feed > 0 && line_feed < text.size() && text.byte_at(line_feed - 1) == '\r' ? "\r\n" : "\n";
}

std::string with_line_break_at(const InputBaseState& state, size_t offset, std::string_view text) {
    const auto line_break = line_break_at(state, offset);
    // Here the text comes back untouched, including any "\r\n" it already holds.
    if (line_break == "\n")
        return std::string(text);
    // Existing "\r\n" pairs are folded to "\n" first; otherwise the second replacement would turn
    // them into "\r\r\n".
    return replace_all(replace_all(text, "\r\n", "\n"), "\n", line_break);
}

Outcome backspace(InputBaseState& state) {
    // Only a lone caret at 0 lets the key go on. A selection that starts at 0 is still deleted,
    // and several carets are still handled.
    if (state.selections().is_single_caret() && state.cursor() == 0)
        return Outcome::Propagate;
    const auto* language = state.layout_mode.auto_close_language();
    // A caret at 4 between brackets at 3 and 4 gives one edit over 3 to 5. Without a language, or
    // without such a pair, the ordinary deletion runs.
    if (const auto pair = language ? closing_pair_around_caret(state.buffer(), *language) : std::nullopt)
        state.change_text(TextReplacement::ranges({{*pair, ""}}));
    else
        delete_to(
            state, [&](size_t caret, Affinity) { return previous_boundary(state, caret); },
            EditKind::DeleteBackward);
    return Outcome::Handled;
}

void delete_forward(InputBaseState& state) {
    delete_to(
        state, [&](size_t caret, Affinity) { return next_boundary(state, caret); }, EditKind::DeleteForward);
}

void delete_to_beginning_of_line(InputBaseState& state) {
    delete_to(state, [&](size_t caret, Affinity affinity) {
        // The affinity tells which of two rows a caret at a wrap belongs to. If the caret is
        // already at the start, it steps back by one to take the line break; at 0 the subtraction
        // stays at 0 and nothing is deleted.
        const size_t start = start_of_line_at(state, caret, affinity);
        return start != caret ? start : state.buffer().cursor_boundary(saturating_sub(caret, size_t{1}));
    });
}

void delete_to_end_of_line(InputBaseState& state) {
    delete_to(state, [&](size_t caret, Affinity affinity) {
        // At the end of the line the step goes over the break instead. `caret + 1` may fall inside
        // a longer unit, and the right bias rounds it forward rather than back to the caret, which
        // would delete nothing.
        const size_t end = end_of_line_at(state, caret, affinity);
        return end != caret ? end : state.buffer().cursor_boundary(caret + 1, Bias::Right);
    });
}

void delete_previous_word(InputBaseState& state) {
    delete_to(state, [&](size_t caret, Affinity) { return previous_word_boundary(state, caret); });
}

void delete_next_word(InputBaseState& state) {
    delete_to(state, [&](size_t caret, Affinity) { return next_word_boundary(state, caret); });
}

Outcome enter(InputBaseState& state, const Enter& action) {
    // An open menu gets the key first; if it takes it, no line is broken and no event is emitted.
    if (state.kind().handle_action_for_context_menu(state, action))
        return Outcome::Handled;
    state.kind().clear_inline_completion(state);

    // In a multi-line input that submits on Enter, plain Enter breaks no line but Shift+Enter
    // does. The secondary form breaks none, even with Shift.
    const bool breaks_line =
        state.is_multi_line() && !action.secondary && (action.shift || !state.settings.submit_on_enter);
    if (breaks_line)
        break_lines(state);
    else
        state.buffer().history().break_transaction_coalescing();
    // Emitted after the change, so a listener reads the text with its new line, and also when no
    // line was broken.
    state.emit(InputEvent{InputEvent::PressEnter, action.secondary, action.shift});
    return breaks_line ? Outcome::Handled : Outcome::Propagate;
}

Outcome indent_inline(InputBaseState& state) {
    if (state.kind().accept_inline_completion(state))
        return Outcome::Handled;
    // With indenting by Tab turned off, a tab character replaces each selection.
    if (!state.settings.indent_on_tab && state.is_editable()) {
        state.change_text(TextReplacement::selections("\t"), {.edit = {.kind = EditKind::Other}});
        return Outcome::Handled;
    }
    // If indenting is not allowed, `indent_block` changes nothing and returns Propagate, which
    // passes Tab on.
    if (!can_indent(state) || !state.selections().all_empty())
        return indent_block(state, IndentDirection::Indent);
    apply_indent(state, compute_inline_indent(state.selections(), state.layout_mode.tab_size()));
    return Outcome::Handled;
}

Outcome indent_block(InputBaseState& state, IndentDirection direction) {
    if (!can_indent(state))
        return Outcome::Propagate;
    apply_indent(state, compute_block_indent(state.text(), state.selections(), state.layout_mode.tab_size(),
                                             direction));
    return Outcome::Handled;
}

Outcome escape(InputBaseState& state) {
    auto& kind = state.kind();
    // Each call does its work and says whether there was any, and the first true one stops the
    // chain. The order is thus the order of dismissal: one press can drop the extra cursors, and
    // the next the inline suggestion.
    if (kind.handle_action_for_context_menu(state, Escape{}) || kind.hide_context_menu(state) ||
        remove_extra_cursors(state) || kind.clear_inline_completion(state) || hide_touch_selection(state))
        return Outcome::Handled;
    state.unmark_text();
    return Outcome::Propagate;
}

}  // namespace quorbin::tamsi::base::input
