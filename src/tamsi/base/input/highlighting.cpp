// Keeps the highlighter of a code editor, and the fold candidates it finds, in step with the text.

#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"

#include <utility>

namespace quorbin::tamsi::base::input {

void InputBaseState::set_highlighter(std::string language) {
    if (auto* editor = layout_mode.code_editor())
        editor->language.set_name(std::move(language));
    reset_highlighter();
}

void InputBaseState::set_highlighter_reading(TextReading reading) {
    auto* editor = layout_mode.code_editor();
    if (!editor)
        return;
    editor->reading = std::move(reading);
    if (editor->highlighter)
        editor->highlighter->read_as(
            editor->reading, {{}, text(), layout_mode.is_folding(), weak_from(this), is_drawn_elsewhere()});
}

void InputBaseState::ensure_highlighter_factory(const HighlighterFactory& factory) {
    if (auto* editor = layout_mode.code_editor(); editor && !editor->highlighter_factory) {
        editor->highlighter_factory = factory;
        refresh_pending_ = true;
    }
}

void InputBaseState::reset_highlighter() {
    if (auto* editor = layout_mode.code_editor())
        editor->highlighter.reset();
    refresh_pending_ = true;
    notify();
}

/// Makes a missing highlighter and has it read the text. Returns whether it made one.
bool InputBaseState::ensure_highlighter() {
    auto* editor = layout_mode.code_editor();
    if (!editor || editor->highlighter || !editor->highlighter_factory)
        return false;
    editor->highlighter = editor->highlighter_factory(editor->language.name());
    if (!editor->highlighter)
        return false;
    const HighlighterUpdate update{{}, text(), editor->folding, weak_from(this)};
    if (editor->reading)
        editor->highlighter->read_as(editor->reading, update);
    editor->highlighter->update(update);
    return true;
}

void InputBaseState::drive_highlighter(const TextChange& change) {
    // A new highlighter has read the text as it is now, and the pending refresh takes its fold ranges.
    if (ensure_highlighter())
        return;
    auto* highlighter = layout_mode.highlighter();
    if (!highlighter)
        return;
    highlighter->update(
        {change.records, text(), layout_mode.is_folding(), weak_from(this), is_drawn_elsewhere()});
    if (!layout_mode.is_folding())
        return;
    if (const auto& batches = change.batches; batches.size() == 1) {
        const std::optional<BatchPoints>& known = batches.front().known_points;
        update_fold_candidates(*this, *highlighter, batches.front().inserted_ranges(),
                               known ? std::span(known->inserted) : std::span<const RangePoints>());
    } else if (highlighter->knows_fold_ranges())
        set_fold_candidates(*this, highlighter->fold_ranges(text()));
}

void InputBaseState::apply_highlighter_fold_candidates(std::vector<FoldRange> candidates) {
    if (layout_mode.is_folding())
        set_fold_candidates(*this, std::move(candidates));
    notify();
}

void InputBaseState::run_pending_refresh() {
    if (!std::exchange(refresh_pending_, false))
        return;
    ensure_highlighter();
    if (layout_mode.is_folding()) {
        // A highlighter that has yet to read the text would take away the candidates, and with them the
        // folds made in the meantime; it hands over its own once it has read it.
        auto* highlighter = layout_mode.highlighter();
        if (!highlighter)
            set_fold_candidates(*this, {});
        else if (highlighter->knows_fold_ranges())
            set_fold_candidates(*this, highlighter->fold_ranges(text()));
    }
    kind_->refresh_language_features(*this);
}

}  // namespace quorbin::tamsi::base::input
