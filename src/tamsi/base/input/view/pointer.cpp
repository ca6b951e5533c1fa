/*
 * Turns pointer events into carets, selections and hovers. Positions are first resolved against
 * the last layout into a text offset, an affinity and the columns past the line's end. A press
 * sets the caret or selects and marks a drag as running; later moves extend it, from one anchor or
 * as a block of columns, and go on doing so while the view scrolls under a resting pointer. A drag
 * ends on a move without a button, on blur, on a change of the window's bounds or at the next
 * press, so ending it twice must do no harm.
 */
#include "tamsi/base/input/view/pointer.h"

#include "platform/window/context.h"
#include "platform/window/host_window.h"
#include "tamsi/base/global_state.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/commands/cursors.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/input/view/interaction.h"

#include <algorithm>
#include <tuple>

namespace quorbin::tamsi::base::input {

namespace {

/// `point` is relative to the start of the text of `line`.
TextHit hit_in_line(const LastLayout& layout, const VisibleLine& line, Point point) {
    // At a line height of 20, y = 45 falls in row 2. Points below the line are held to its last
    // row, which needs a line with at least one row.
    const size_t row =
        std::min(saturating_cast<size_t>(point.y / layout.line_height), line.layout.row_count() - 1);
    const auto [index, affinity] = line.layout.closest_index_in_row(row, point.x);
    return {line.start + index, affinity,
            line.layout.columns_past_line_end({point.x, line.layout.row_y(row)}, layout.space_width)};
}

// The lines are ordered from top to bottom and must not be empty. With block bottoms at 20, 40 and
// 60, y = 40 finds the third line, as a bottom edge belongs to the line below it. Above a line and
// its spacer the hit is that line's start; below all lines it is the end of the last, but the
// columns past the end are kept for a column selection.
TextHit hit_in_layout(const LastLayout& layout, Point point) {
    const auto& lines = layout.lines;
    const auto line = std::ranges::partition_point(
        lines, [&](const auto& above) { return above.block_bottom() <= point.y; });
    const auto& nearest = line != lines.end() ? *line : lines.back();
    if (point.y < nearest.top - nearest.spacer_above)
        return {nearest.start};
    const TextHit hit = hit_in_line(layout, nearest, point - Point{layout.text_x, nearest.top});
    return line != lines.end()
               ? hit
               : TextHit{.offset = nearest.bytes().end, .columns_past_line_end = hit.columns_past_line_end};
}

void press_primary(InputBaseState& state, const MouseDownEvent& event, TextHit hit) {
    // Triple and double clicks return before a column anchor is set, so dragging on from them
    // extends an ordinary selection.
    if (event.click_count >= 3)
        return select_line(state, hit.offset);
    if (event.click_count == 2) {
        select_word(state, hit.offset);
        if (GlobalState::is_touch_press())
            keep_touch_selection(state);
        return;
    }

    // In a multi-line input, Alt sets an anchor and adds a cursor, while Alt with Shift sets the
    // anchor and moves the caret there. Otherwise Shift extends the selection and a plain click
    // moves the caret.
    const bool columnar = event.modifiers.alt && state.is_multi_line();
    if (columnar)
        state.interaction().drag.columnar_anchor = ColumnAnchor{hit.offset, hit.columns_past_line_end};
    if (columnar && !event.modifiers.shift)
        add_cursor_at(state, hit.offset);
    else if (!columnar && event.modifiers.shift)
        select_to_with_affinity(state, hit.offset, hit.affinity);
    else
        move_to_with_affinity(state, hit.offset, hit.affinity);
}

void extend_drag_to(InputBaseState& state, Point point) {
    const TextHit hit = resolve_mouse_position(state, point);
    auto& drag = state.interaction().drag;
    if (!drag.columnar_anchor)
        return select_to_with_affinity(state, hit.offset, hit.affinity);

    const ColumnAnchor corner{hit.offset, hit.columns_past_line_end};
    // Once true, this stays true for the drag. With the anchor at offset 12, small moves that
    // still resolve to 12 build nothing, so the added cursor is left alone; after a move to 30,
    // coming back to 12 does rebuild, and the block shrinks again.
    drag.left_anchor |= corner != *drag.columnar_anchor;
    if (drag.left_anchor)
        build_columnar_selection(state, *drag.columnar_anchor, corner);
}

/// Whether the popover would show the same for both.
bool look_alike(const DiagnosticEntry& a, const DiagnosticEntry& b) {
    const auto shown = [](const Diagnostic& of) {
        return std::tie(of.severity, of.message, of.source, of.code, of.code_description);
    };
    return a.range == b.range && shown(a.diagnostic) == shown(b.diagnostic);
}

void hover_diagnostic_at(InputBaseState& state, size_t offset) {
    const auto* entry = state.display().diagnostics.for_offset(offset);
    auto& hovered = state.interaction().hovered_diagnostic;
    if (!entry)
        return clear_hovered_diagnostic(state);
    // The pointer reports many moves over one diagnostic; without this test each would redraw the
    // input.
    if (hovered && look_alike(*hovered, *entry))
        return;
    // A copy, so that what is shown does not depend on the diagnostics list staying as it is.
    hovered = std::make_shared<const DiagnosticEntry>(*entry);
    state.notify();
}

}  // namespace

TextHit resolve_mouse_position(const InputBaseState& state, Point point) {
    const auto& display = state.display();
    if (state.text().empty() || !display.last_layout || !display.last_bounds)
        return {};
    point = point - display.last_bounds->origin;
    // In a single-line input only x counts, so a press above or below the text still finds the
    // nearest character.
    if (!state.is_multi_line())
        point.y = display.last_layout->lines.front().top;
    TextHit hit = hit_in_layout(*display.last_layout, point);
    // The layout is that of the last frame and may describe a longer text than there is now.
    hit.offset = std::min(hit.offset, state.text().size());
    return hit;
}

void on_mouse_down(InputBaseState& state, const MouseDownEvent& event, Context& context) {
    const bool primary = event.button == MouseButton::Left;
    if (context.default_prevented() || (!primary && event.button != MouseButton::Right))
        return;
    if (primary && state.is_editable() && GlobalState::is_touch_press())
        context.host_window().show_keyboard();
    state.buffer().history().break_transaction_coalescing();
    if (state.disabled())
        context.prevent_default();  // Or the press would focus it.
    else
        state.focus();
    pause_blink_cursor(state);
    GlobalState::suppress_text_selection();
    state.kind().clear_inline_completion(state);

    const TextHit hit = resolve_mouse_position(state, event.position);
    // Must come before the touch selection is hidden below, as a tap that it takes for itself ends
    // the handling here.
    if (primary && event.click_count == 1 && tap_touch_selection(state, hit.offset))
        return;
    hide_touch_selection(state);
    end_drag(state);
    state.drag_anchor.reset();
    // The kind of input may claim the click; then neither a menu nor a drag begins.
    if (state.kind().on_click(state, hit.offset, event))
        return;
    if (!primary)
        return press_for_context_menu(state, event.position, hit.offset);
    state.interaction().drag.selecting = true;
    press_primary(state, event, hit);
}

void on_mouse_move(InputBaseState& state, const MouseMoveEvent& event) {
    if (!state.is_code_editor())
        return;
    if (!state.display().input_bounds.contains(event.position))
        return state.kind().clear_hover_state(state);
    const size_t offset = resolve_mouse_position(state, event.position).offset;
    state.kind().on_mouse_move(state, offset, event);
    hover_diagnostic_at(state, offset);
}

void on_modifiers_changed(InputBaseState& state, const ModifiersChangedEvent& event, Context& context) {
    const Point pointer = context.mouse_position();
    // Lets a definition appear when the key goes down over a resting pointer, when no mouse move
    // would come to ask for it. Alt is left out, being the key for extra cursors.
    if (event.modifiers.secondary() && !event.modifiers.alt && state.display().input_bounds.contains(pointer))
        state.kind().on_hover_definition(state, resolve_mouse_position(state, pointer).offset);
}

void on_drag_move(InputBaseState& state, const MouseMoveEvent& event) {
    if (!event.dragging())
        end_drag(state);
    else if (state.interaction().drag.selecting && state.is_focused())
        drag_with_auto_scroll(state, event.position, extend_drag_to);
}

void end_drag(InputBaseState& state) {
    auto& drag = state.interaction().drag;
    // Returning early when no drag runs lets callers end one without asking first, and leaves
    // `drag_anchor` alone in that case.
    if (!std::exchange(drag.selecting, false))
        return;
    drag.columnar_anchor.reset();
    drag.left_anchor = false;
    drag.auto_scroll.stop();
    state.drag_anchor.reset();
    // An empty selection has no direction, so one left by a drag backwards is not kept for the
    // next extension.
    if (auto& active = state.buffer().selections().active_mut(); active.empty())
        active.reversed = false;
}

void drag_with_auto_scroll(InputBaseState& state, Point point, void (*extend)(InputBaseState&, Point)) {
    // Extends at once, then again after each scroll step from the last pointer position, since the
    // text moves under a pointer that sends no events. `extend` is a plain function pointer, so
    // the callback can keep it after this call returns.
    extend(state, point);
    if (!state.is_multi_line())
        return;
    auto& auto_scroll = state.interaction().drag.auto_scroll;
    auto_scroll.last_pointer = point;
    auto_scroll.set(AutoScroll::compute_delta(state.display().input_bounds, point.y),
                    state.callback([extend](InputBaseState& self, float delta) {
                        scroll_by_y_f64(self, -delta);
                        if (const auto pointer = self.interaction().drag.auto_scroll.last_pointer)
                            extend(self, *pointer);
                    }));
}

void clear_hovered_diagnostic(InputBaseState& state) {
    if (std::exchange(state.interaction().hovered_diagnostic, nullptr))
        state.notify();
}

}  // namespace quorbin::tamsi::base::input
