// The ways in which the text of an input changes, and all that follows a change.

#include "os/worker_pool.h"
#include "support/verify.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/search.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"

#include <optional>
#include <string_view>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

/// From so many records of one change on, freeing them and the text that a batch replaced is worth a job on
/// the drop thread.
constexpr size_t records_freed_in_background = 64;

/// The line break that ends the first line, when the text holds one.
std::optional<std::string_view> first_line_break(const Rope& text) {
    if (text.lines_len() == 1)
        return std::nullopt;
    const size_t line_feed = text.line_end_offset(0);
    return line_feed > 0 && text.byte_at(line_feed - 1) == '\r' ? "\r\n" : "\n";
}

/// What an editor that keeps line breaks should remember of its text's before a change: the line break of
/// a text that holds one.
std::optional<std::string_view> line_break_to_keep(const InputBaseState& state) {
    const auto* editor = state.layout_mode.code_editor();
    return editor && editor->keeps_line_breaks ? first_line_break(state.text()) : std::nullopt;
}

/// A change that took the text's last line break leaves the editor writing the one the text had.
void keep_line_break(InputBaseState& state, std::optional<std::string_view> before) {
    if (before && state.text().lines_len() == 1)
        state.layout_mode.code_editor()->line_break = *before;
}

}  // namespace

void InputBaseState::change_text(TextReplacement replacement, ChangeOptions options) {
    if (options.check_editable && !is_editable())
        return;
    using Target = TextReplacement::Target;
    if (options.history == ChangeOptions::History::StartOver) {
        VERIFY(replacement.target == Target::Whole);
        return start_over(std::move(replacement.content));
    }

    std::vector<TextEdit> edits;
    switch (replacement.target) {
    case Target::Ranges: edits = std::move(replacement.edits); break;
    case Target::Selections: edits = edits_for_selections(replacement.content.text); break;
    case Target::Whole:
        // A new tree costs less than following an edit of everything.
        reset_highlighter();
        edits.push_back({{0, text().size()}, std::move(replacement.content.text)});
        break;
    }
    if (edits.empty())
        return;
    apply_edits(std::move(edits), std::move(options.edit));
    if (options.caret == ChangeOptions::Caret::DocumentStart) {
        buffer_.selections().replace_all({selections().active().collapsed_to(0)});
        start_document();
    }
}

void InputBaseState::start_over(InputContent content) {
    if (is_code_editor() || settings.rules.mask_pattern.is_active())
        content.tokens.clear();
    if (!is_multi_line()) {
        EditOptions unused;
        auto edit = fit_single_line({{0, text().size()}, content.text}, unused);
        if (!edit || edit->text != content.text)
            content = {edit ? edit->text : value()};
    }

    dismiss_suggestions();
    reset_highlighter();
    text_before_change_.reset();
    follow(buffer_.reset(std::move(content)));
    // A new text, as a file read, is written in its own line breaks; one that holds none in line feeds.
    if (auto* editor = layout_mode.code_editor())
        editor->line_break = first_line_break(text()).value_or("\n");
    start_document();
    if (!is_multi_line()) {
        buffer_.selections().active_mut().set_range(Range::at(text().size()));
        request_scroll_offset(*this, {});  // A long value shows its start, not the caret.
    }
}

void InputBaseState::start_document() {
    refresh_pending_ = true;
    line_end_affinity = Affinity::RowStart;
    kind_->reset_language_features(*this);
    scroll_to_origin(*this);
    notify();
}

std::vector<TextEdit> InputBaseState::edits_for_selections(std::string_view new_text) {
    if (const auto marked = marked_range())
        return {{*marked, normalize_input(new_text)}};
    buffer_.selections().merge_overlapping();
    std::vector<TextEdit> edits;
    for (const Range range : selections().sorted_ranges())
        edits.push_back({range, normalize_input(new_text)});
    return edits;
}

std::string InputBaseState::normalize_input(std::string_view new_text) const {
    if (!is_multi_line())
        return settings.rules.normalize_input(new_text);
    return settings.rules.mask_pattern.is_number() ? normalize_number_input(new_text) : std::string(new_text);
}

/// The edit that the rules make of `edit`; none if they refuse it.
std::optional<TextEdit> InputBaseState::fit_single_line(TextEdit edit, EditOptions& options) const {
    const auto& rules = settings.rules;
    edit = {buffer_.normalize_token_range(edit.range), normalize_input(edit.text)};
    const auto old_value = value();
    const auto new_value = std::string(old_value).replace(edit.range.start, edit.range.size(), edit.text);
    if (!rules.allows_change(old_value, new_value))
        return std::nullopt;

    auto masked = rules.mask_pattern.mask_with_cursor(new_value, edit.range.start + edit.text.size());
    if (masked.text == new_value)
        return edit;
    options.kind = EditKind::Other;
    options.selections_after = {selections().active().collapsed_to(masked.cursor)};
    return TextEdit{{0, old_value.size()}, std::move(masked.text)};
}

void InputBaseState::apply_edits(std::vector<TextEdit> edits, EditOptions options) {
    if (!is_multi_line()) {
        VERIFY(edits.size() == 1);
        auto fitted = fit_single_line(std::move(edits.front()), options);
        if (!fitted)
            return buffer_.selections().replace_all(std::move(options.selections_before));
        edits.front() = std::move(*fitted);
    }
    const auto line_break = line_break_to_keep(*this);
    auto change = buffer_.apply(std::move(edits), std::move(options));
    keep_line_break(*this, line_break);
    finish_edit(std::move(change));
}

bool InputBaseState::replay_history(HistoryDirection direction) {
    if (!is_editable())
        return false;
    unmark_text();
    const auto line_break = line_break_to_keep(*this);
    auto change = buffer_.replay(direction);
    if (change.empty())
        return false;
    keep_line_break(*this, line_break);
    finish_edit(std::move(change));
    return true;
}

void InputBaseState::finish_edit(TextChange change) {
    dismiss_suggestions();
    follow(change);
    drive_highlighter(change);
    kind_->refresh_language_features(*this);
    pause_blink_cursor(*this);
    emit_change(std::move(change.records));
}

/// Moves all that holds offsets or rows through `change`.
void InputBaseState::follow(const TextChange& change) {
    for (const auto& batch : change.batches) {
        follow_edits(*this, batch);
        kind_->adjust_annotations_batch(*this, batch.shifts);
        if (search.active)
            search.matcher.follow_edits(batch);
    }
    // The part of a long text searched so far has followed the edits, and the rest starts over.
    if (search.matcher.is_partial())
        search_rest(*this);
    drag_anchor.reset();
    interaction_follow_text(*this);
    notify();
}

void InputBaseState::unmark_text() {
    if (marked_range())
        notify();
    buffer_.unmark();
    if (text_before_change_ && *text_before_change_ != text())
        emit_change({});
    text_before_change_.reset();
}

void InputBaseState::emit_change(std::vector<EditRecord> edits) {
    if (const auto before = std::exchange(text_before_change_, std::nullopt))
        edits = {{replacement_input_edit(*before, text(), {{0, before->size()}, text().size()}), text()}};
    // A Replace All in a book leaves a record for each match, and the records of a batch hold the text before
    // it, which nothing else may: once the event is delivered, the last of them are freed off the main
    // thread.
    std::vector<EditRecord> kept;
    if (edits.size() >= records_freed_in_background)
        kept = edits;
    emit(InputEditsEvent{std::move(edits)});
    emit(InputEvent{InputEvent::Change});
    if (!kept.empty())
        quorbin::defer([kept = std::move(kept)] mutable { os::drop_in_background(std::move(kept)); });
}

}  // namespace quorbin::tamsi::base::input
