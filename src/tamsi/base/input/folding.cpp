/*
 * Carries out folding commands on the display map and notifies the input after those that act.
 * Fold candidates take a separate path to the map, as a full list or as an update around edits,
 * and send no notification from here.
 */
#include "tamsi/base/input/folding.h"

#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

namespace {

void set_all_folded(InputBaseState& state, bool folded) {
    if (!state.layout_mode.is_folding())
        return;
    state.display().display_map.set_all_folded(folded);
    state.notify();
}

}  // namespace

void fold_all(InputBaseState& state) {
    set_all_folded(state, true);
}

void unfold_all(InputBaseState& state) {
    set_all_folded(state, false);
}

bool set_folded(InputBaseState& state, size_t line, bool folded) {
    auto& map = state.display().display_map;
    // A refused line leaves the map alone and sends no notification. A candidate gives true even
    // if it was already in the wanted state.
    if (!state.layout_mode.is_folding() || !map.folds().is_fold_candidate(line))
        return false;
    map.set_folded(line, folded);
    state.notify();
    return true;
}

bool unfold_at(InputBaseState& state, Position position) {
    const size_t line = state.text().offset_to_row(position_to_offset(state.text(), position));
    if (!fold_hiding(state, line))
        return false;
    while (const auto fold = fold_hiding(state, line))
        state.display().display_map.set_folded(fold->start_line, false);
    state.notify();
    return true;
}

std::optional<FoldRange> fold_hiding(const InputBaseState& state, size_t line) {
    // The starts asked for stop short of `line`, because a fold does not hide its own first line.
    const std::vector<FoldRange> around =
        state.display().display_map.folds().folded().reaching({0, line}, line + 1);
    return around.empty() ? std::nullopt : std::optional(around.front());
}

void set_fold_candidates(InputBaseState& state, std::vector<FoldRange> candidates) {
    state.display().display_map.set_fold_candidates(std::move(candidates));
}

void update_fold_candidates(InputBaseState& state, InputHighlighter& highlighter,
                            std::span<const Range> inserted, std::span<const RangePoints> points) {
    if (!highlighter.knows_fold_ranges())
        return;
    state.display().display_map.update_fold_candidates_for_edits(
        [&](Range lines) { return highlighter.fold_ranges_for_edit(lines, state.text()); }, inserted, points);
}

}  // namespace quorbin::tamsi::base::input
