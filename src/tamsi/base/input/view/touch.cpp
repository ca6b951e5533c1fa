/*
 * Keeps the handles and edit menu of a touch selection in step with the active selection during
 * long presses and handle drags. The optional `touch` in the interaction state is what they share:
 * it counts only while its range equals the active selection, and `touch_selection` turns it into
 * positions in the window. A handle drag runs through begin, update and end, and its moves pass
 * through `drag_with_auto_scroll`, which can go on extending the selection while the finger rests
 * near an edge.
 */
#include "tamsi/base/input/view/touch.h"

#include "support/strings.h"
#include "tamsi/base/global_state.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/interaction.h"

namespace quorbin::tamsi::base::input {

namespace {

void put_handles_on_selection(InputBaseState& state) {
    // Replaces the whole value, which also ends any edge drag and hides the edit menu. Callers
    // that want either must set it afterwards.
    state.interaction().touch = TouchSelection{state.selections().active_range()};
    state.notify();
}

void begin_long_press(InputBaseState& state, TextHit hit) {
    state.focus();
    GlobalState::suppress_text_selection();
    move_to_with_affinity(state, hit.offset, hit.affinity);
    select_word(state, hit.offset);
    // Between words the selection is blank, so the press places a caret instead. Clearing the
    // anchor also tells the later moves in `on_long_press` to move that caret rather than extend a
    // selection.
    if (trim(state.readable_text(state.selections().active_range())).empty()) {
        state.drag_anchor.reset();
        move_to_with_affinity(state, hit.offset, hit.affinity);
    }
}

bool is_dragging_edge(const InputBaseState& state) {
    const auto& touch = state.interaction().touch;
    return touch && touch->edge_drag;
}

void extend_edge_drag_to(InputBaseState& state, Point point) {
    if (!is_dragging_edge(state))
        return;
    const TextHit hit = resolve_mouse_position(state, point);
    // Reaching the fixed end would empty the selection, so the last one is kept until the finger
    // is past it.
    if (state.buffer().cursor_boundary(hit.offset) == state.selections().active().anchor())
        return;
    select_to_with_affinity(state, hit.offset, hit.affinity);
    const auto& active = state.selections().active();
    auto& touch = *state.interaction().touch;
    // Without this the range would differ from the active selection and the handles would vanish
    // in the middle of the drag.
    touch.range = active.range();
    // With 3..8 selected and the end held, a finger at 1 gives 1..3 reversed, so the held handle
    // is now the start.
    touch.edge_drag->edge = active.reversed ? SelectionEdge::Start : SelectionEdge::End;
}

}  // namespace

bool on_long_press(InputBaseState& state, const LongPressEvent& event) {
    if (event.phase == TouchPhase::Started) {
        // Only the start of the gesture can be refused here.
        if (state.disabled())
            return false;
        begin_long_press(state, resolve_mouse_position(state, event.start_position));
        put_handles_on_selection(state);
    } else if (event.phase == TouchPhase::Moved) {
        const TextHit hit = resolve_mouse_position(state, event.position);
        (state.drag_anchor ? select_to_with_affinity : move_to_with_affinity)(state, hit.offset,
                                                                              hit.affinity);
        put_handles_on_selection(state);
    } else {
        // Any other phase ends the gesture, and only then does the menu appear.
        state.drag_anchor.reset();
        set_edit_menu_visible(state, true);
    }
    return true;
}

void keep_touch_selection(InputBaseState& state) {
    put_handles_on_selection(state);
    // Has to follow the line above, which resets the menu to hidden.
    set_edit_menu_visible(state, true);
}

bool tap_touch_selection(InputBaseState& state, size_t offset) {
    const bool inside =
        touch_selection(state) && state.selections().active_range().overlaps(Range::at(offset));
    if (inside)
        set_edit_menu_visible(state, true);
    return inside;
}

bool hide_touch_selection(InputBaseState& state) {
    // Checked before `touch` is taken out below, as the answer depends on it.
    if (is_dragging_edge(state))
        state.interaction().drag.auto_scroll.stop();
    const auto touch = std::exchange(state.interaction().touch, std::nullopt);
    if (touch)
        state.notify();
    // A leftover whose range no longer matches the active selection is removed too, but returns
    // false because its handles weren't showing.
    return touch && touch->range == state.selections().active_range();
}

std::optional<TouchSelectionSnapshot> touch_selection(const InputBaseState& state) {
    const auto& touch = state.interaction().touch;
    const auto& display = state.display();
    if (!touch || touch->range != state.selections().active_range() || !display.last_layout ||
        !display.last_bounds)
        return std::nullopt;

    const Bounds view = display.input_bounds;
    const float height = display.last_layout->line_height;
    const auto caret_at = [&](size_t offset, float y_if_out_of_view) {
        const auto found = line_and_position_for_offset(state, offset);
        return Bounds{found ? display.last_bounds->origin + found->position
                            : Point{view.origin.x, y_if_out_of_view},
                      {0, height}};
    };
    const Bounds start = caret_at(touch->range.start, view.origin.y - height);
    const Bounds end = caret_at(touch->range.end, view.bottom());
    return TouchSelectionSnapshot{
        .start = start,
        .end = end,
        .dragging = touch->edge_drag ? std::optional(touch->edge_drag->edge) : std::nullopt,
        .start_visible = caret_in_view(start, view),
        .end_visible = caret_in_view(end, view),
        .menu_shown = touch->edit_menu_visible,
    };
}

void begin_edge_drag(InputBaseState& state, SelectionEdge edge, Point pointer) {
    // Taken before the state is replaced below, since the drag begins from the caret of the held
    // handle.
    const auto handles = touch_selection(state);
    if (!handles)
        return;
    const bool holds_start = edge == SelectionEdge::Start;
    state.buffer().history().break_transaction_coalescing();
    state.drag_anchor.reset();
    // Makes the held edge the moving one, so the opposite edge stays fixed as the anchor.
    state.buffer().selections().active_mut().reversed = holds_start;
    put_handles_on_selection(state);
    state.interaction().touch->edge_drag =
        EdgeDrag::begin(edge, holds_start ? handles->start : handles->end, pointer);
}

void update_edge_drag(InputBaseState& state, Point pointer) {
    // The offset stored at the beginning is added to each pointer position, so the drag follows
    // the caret and not the spot where the finger landed.
    if (is_dragging_edge(state))
        drag_with_auto_scroll(state, pointer + state.interaction().touch->edge_drag->offset,
                              extend_edge_drag_to);
}

void end_edge_drag(InputBaseState& state) {
    if (!is_dragging_edge(state))
        return;
    state.interaction().drag.auto_scroll.stop();
    // An empty selection has no direction to keep.
    if (auto& active = state.buffer().selections().active_mut(); active.empty())
        active.reversed = false;
    // Also ends the drag, because the replaced value has no `edge_drag`.
    keep_touch_selection(state);
}

void set_edit_menu_visible(InputBaseState& state, bool visible) {
    auto& touch = state.interaction().touch;
    // Notifies only on an actual change, so repeated calls cause no extra redraw.
    if (touch && std::exchange(touch->edit_menu_visible, visible) != visible)
        state.notify();
}

void select_all_from_edit_menu(InputBaseState& state) {
    select_all(state);
    // The selection has just grown past the stored range, so the handles need the new one to stay
    // visible.
    if (state.interaction().touch)
        keep_touch_selection(state);
}

}  // namespace quorbin::tamsi::base::input
