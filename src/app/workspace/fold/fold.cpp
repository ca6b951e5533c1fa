/*
 * Folds and unfolds blocks in the source editor and keeps the caret out of the lines it hides.
 * Each command does nothing unless LaTeX is open with its source shown. The editor's fold map
 * tells what can fold and what is folded already; the caret is moved only after a fold has taken
 * effect.
 */
#include "app/workspace/fold/fold.h"

#include "app/workspace/workspace.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/controls/tag.h"

#include <algorithm>

namespace quorbin::application::fold {

namespace input = tamsi::base::input;
using input::FoldRange;
using input::InputBaseState;

namespace {

bool folds(const Workspace& workspace) {
    return workspace.latex_open() && workspace.source_shown();
}

size_t caret_line(const InputBaseState& editor) {
    return editor.text().offset_to_row(editor.cursor());
}

const input::FoldMap& fold_map(const InputBaseState& editor) {
    return editor.display().display_map.folds();
}

/// Leaves the keys where they are: folding is also asked for from the menus and the history.
void caret_to_line(InputBaseState& editor, size_t line) {
    input::move_to_with_affinity(editor, editor.text().line_start_offset(line));
}

/// The first line of the innermost block that holds `line`.
std::optional<size_t> innermost_around(const input::FoldList& candidates, size_t line) {
    const std::optional<FoldRange> block = candidates.innermost_reaching({0, line + 1}, line + 1);
    return block ? std::optional(block->start_line) : std::nullopt;
}

}  // namespace

void toggle_fold(Workspace& workspace, Context&) {
    if (!folds(workspace))
        return;
    workspace.source.update([](InputBaseState& editor) {
        const size_t line = caret_line(editor);
        const input::FoldMap& map = fold_map(editor);
        const auto target =
            map.is_fold_candidate(line) ? std::optional(line) : innermost_around(map.candidates(), line);
        if (!target)
            return;
        const bool folding = !map.is_folded_at(*target);
        if (input::set_folded(editor, *target, folding) && folding && *target != line)
            caret_to_line(editor, *target);
    });
}

void fold_all(Workspace& workspace, Context&) {
    if (!folds(workspace))
        return;
    workspace.source.update([](InputBaseState& editor) {
        input::fold_all(editor);
        const size_t line = caret_line(editor);
        // Having no display row means that the caret's line is now hidden. Nested blocks are
        // folded together, so an inner block's first line may be hidden as well; the outermost
        // one's is where the caret can be seen.
        if (editor.display().display_map.buffer_line_to_display_row_range(line))
            return;
        const std::optional<FoldRange> outermost = input::fold_hiding(editor, line);
        if (outermost)
            caret_to_line(editor, outermost->start_line);
    });
}

void unfold_all(Workspace& workspace, Context&) {
    if (folds(workspace))
        workspace.source.update(&input::unfold_all);
}

// The callback ignores its argument, so each fold shows the same tag.
void show_placeholder(InputBaseState& editor) {
    editor.display().settings.fold_placeholder_renderer = [](size_t) -> Element {
        return tamsi::Tag::secondary().child("…");
    };
}

}  // namespace quorbin::application::fold
