#include "tamsi/base/input/commands/motion.h"

#include "platform/layout/layout_direction.h"
#include "support/function_ref.h"
#include "tamsi/base/input/actions.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"

namespace quorbin::tamsi::base::input {

namespace {

/// Where a caret lands, and what the next vertical move aims at.
struct Target {
    CaretPlace place;
    std::optional<GoalColumn> goal;
};

/// What a vertical move does that finds no row in its direction.
enum class AtLastRow { Stay, GoToTextEdge };

/// `motion` with left and right meaning towards the start and the end of the text.
Motion in_text_order(const InputBaseState& state, Motion motion) {
    if (state.is_code_editor() || !is_right_to_left())
        return motion;
    switch (motion) {
    case Motion::Left: return Motion::Right;
    case Motion::Right: return Motion::Left;
    case Motion::WordLeft: return Motion::WordRight;
    case Motion::WordRight: return Motion::WordLeft;
    default: return motion;
    }
}

bool is_page(Motion motion) {
    return motion == Motion::PageUp || motion == Motion::PageDown;
}

bool is_upward(Motion motion) {
    return motion == Motion::Up || motion == Motion::PageUp;
}

bool is_vertical(Motion motion) {
    return motion == Motion::Up || motion == Motion::Down || is_page(motion);
}

Target head_of(const InputBaseState& state, const CursorSelection& selection) {
    return {{selection.head(), affinity_of(state, selection)}, selection.preferred_column};
}

Target measured(const InputBaseState& state, CaretPlace place) {
    place.offset = state.buffer().cursor_boundary(place.offset);
    return {place, measured_goal(state, place)};
}

CaretPlace horizontal_place(const InputBaseState& state, CaretPlace from, Motion motion) {
    switch (motion) {
    case Motion::Left: return {previous_boundary(state, from.offset)};
    case Motion::Right: return {next_boundary(state, from.offset)};
    case Motion::WordLeft: return {previous_word_boundary(state, from.offset)};
    case Motion::WordRight: return {next_word_boundary(state, from.offset)};
    case Motion::LineStart: return {start_of_line_at(state, from.offset, from.affinity)};
    case Motion::LineEnd: return {end_of_line_at(state, from.offset, from.affinity), Affinity::RowEnd};
    case Motion::TextStart: return {0};
    case Motion::TextEnd: return {state.text().size()};
    default: return from;
    }
}

/// The goal is handed on unchanged, which is what brings a caret back to its column after a short line.
Target vertical_step(const InputBaseState& state, Target from, Motion motion, AtLastRow at_last_row) {
    const auto goal = from.goal ? from.goal : measured_goal(state, from.place);
    const ptrdiff_t rows = is_page(motion) ? page_rows(state).value_or(0) : 1;
    auto place = vertical_target(state, from.place, goal, is_upward(motion) ? -rows : rows);
    if (!place)
        return {from.place, goal};
    if (at_last_row == AtLastRow::GoToTextEdge &&
        wrap_row_range(state, *place) == wrap_row_range(state, from.place))
        place = {is_upward(motion) ? 0 : state.text().size()};
    return {{state.buffer().cursor_boundary(place->offset), place->affinity}, goal};
}

/// Arrow keys leave a selection at the edge they point to. The other motions start from its head.
Target caret_target(const InputBaseState& state, const CursorSelection& selection, Motion motion) {
    Target from = head_of(state, selection);
    if (!selection.empty()) {
        switch (motion) {
        case Motion::Left: return measured(state, {selection.start});
        case Motion::Right: return measured(state, {selection.end});
        case Motion::Up: from = {{selection.start}}; break;
        case Motion::Down: from = {selection.reversed ? CaretPlace{selection.end} : from.place}; break;
        default: break;
        }
    }
    if (is_vertical(motion))
        return vertical_step(state, from, motion,
                             is_page(motion) ? AtLastRow::Stay : AtLastRow::GoToTextEdge);
    return measured(state, horizontal_place(state, from.place, motion));
}

Target head_target(const InputBaseState& state, const CursorSelection& selection, Motion motion) {
    const Target from = head_of(state, selection);
    if (is_vertical(motion))
        return vertical_step(state, from, motion, AtLastRow::GoToTextEdge);
    return measured(state, horizontal_place(state, from.place, motion));
}

/// Replaces each selection by what `change` makes of it; `change` returns the affinity of the new head.
void change_selections(InputBaseState& state, FunctionRef<Affinity(CursorSelection&)> change) {
    auto list = state.selections().list();
    const Affinity active_affinity = change(list.front());
    for (auto& selection : std::span(list).subspan(1))
        change(selection);

    auto& buffer = state.buffer();
    buffer.history().break_transaction_coalescing();
    buffer.selections().replace_all(std::move(list));
    buffer.selections().merge_overlapping();
    state.line_end_affinity = active_affinity;
    pause_blink_cursor(state);
    state.notify();
}

bool steps_out_of_text(const InputBaseState& state, Motion motion) {
    return state.selections().is_single_caret() &&
           ((motion == Motion::Left && state.cursor() == 0) ||
            (motion == Motion::Right && state.cursor() == state.text().size()));
}

bool menu_takes(InputBaseState& state, Motion motion) {
    return (motion == Motion::Up && state.kind().handle_action_for_context_menu(state, MoveUp{})) ||
           (motion == Motion::Down && state.kind().handle_action_for_context_menu(state, MoveDown{}));
}

/// Beyond so many carets, a move wraps every line that a new width left for later at once.
constexpr size_t carets_wrapped_about = 16;

/// Rows are counted from each caret, a page at most, across lines that a new width may not have wrapped
/// yet: those about the carets are wrapped first, and the rest is wrapped later.
void wrap_about_carets(InputBaseState& state) {
    if (!state.display().display_map.has_stale_rows())
        return;
    if (state.selections().size() > carets_wrapped_about)
        return settle_wrapping(state);
    for (const CursorSelection& selection : state.selections()) {
        wrap_about(state, selection.head());
        if (!selection.empty())
            wrap_about(state, selection.anchor());
    }
}

void reveal_after(InputBaseState& state, Motion motion) {
    if (is_upward(motion) || motion == Motion::LineStart)
        scroll_to_with_padding(state, state.cursor(), ScrollLimit::TowardsStart, CaretPadding::Rows);
    else if (is_vertical(motion) || motion == Motion::LineEnd)
        scroll_to_with_padding(state, state.cursor(), ScrollLimit::TowardsEnd, CaretPadding::Rows);
    else
        scroll_to_with_padding(state, state.cursor());
}

}  // namespace

Outcome move_all_cursors(InputBaseState& state, Motion motion) {
    motion = in_text_order(state, motion);
    if (steps_out_of_text(state, motion))
        return Outcome::Propagate;
    if (menu_takes(state, motion) || (is_page(motion) && !page_rows(state)))
        return Outcome::Handled;

    wrap_about_carets(state);
    change_selections(state, [&](CursorSelection& selection) {
        const auto [place, goal] = caret_target(state, selection, motion);
        selection = selection.collapsed_to(place.offset);
        selection.preferred_column = goal;
        return place.affinity;
    });
    reveal_after(state, motion);
    state.dismiss_suggestions();
    return Outcome::Handled;
}

void select_all_cursors_to(InputBaseState& state, Motion motion) {
    motion = in_text_order(state, motion);
    if (is_page(motion) && !page_rows(state))
        return;

    wrap_about_carets(state);
    state.kind().clear_inline_completion(state);
    change_selections(state, [&](CursorSelection& selection) {
        const auto [place, goal] = head_target(state, selection, motion);
        selection.set_head(place.offset);
        selection.preferred_column = goal;
        return place.affinity;
    });
    scroll_to_with_padding(state, state.cursor());
}

}  // namespace quorbin::tamsi::base::input
