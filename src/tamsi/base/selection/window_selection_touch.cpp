/*
 * Runs the selection by touch, with a handle at each end and an edit menu. Handles are placed by
 * the carets that participants registered, whereas a drag works on anchor_ and focus_ through
 * update_in_window, so touch_.cached bridges the time until carets are there again.
 * begin_edge_drag or drag_long_press sets pressed_ for the gesture, and end_touch brings the
 * handles to rest. touch_changed refreshes the cache and tells participants and observers.
 */
#include "platform/window/context.h"
#include "tamsi/base/selection/window_selection.h"

namespace quorbin::tamsi::base {

namespace {

/// The points just inside the first and the last character between two carets.
SelectionEnds inside(Bounds start, Bounds end) {
    // Carets centred at (40, 110) and (80, 110) give (41, 110) and (79, 110), points on the text
    // rather than on its borders.
    constexpr Point step{1, 0};
    return {start.center() + step, end.center() - step};
}

}  // namespace

// Keeps the order of painting, which lets callers take the front one for the start of the
// selection and the back one for its end.
std::vector<const WindowSelectionState::Participant*> WindowSelectionState::participants_with_carets() const {
    auto found = active_participants();
    std::erase_if(found, [](const Participant* participant) { return !participant->registration.carets; });
    return found;
}

std::optional<TouchSelectionSnapshot> WindowSelectionState::touch_selection() const {
    if (!touch_.active)
        return std::nullopt;
    auto snapshot = touch_.edge_drag ? touch_.cached : std::nullopt;
    if (const auto showing = participants_with_carets(); !showing.empty()) {
        const TextSelectionRegistration& first = showing.front()->registration;
        const TextSelectionRegistration& last = showing.back()->registration;
        snapshot = {.start = first.carets->start,
                    .end = last.carets->end,
                    .start_visible = caret_in_view(first.carets->start, first.hitbox.bounds),
                    .end_visible = caret_in_view(last.carets->end, last.hitbox.bounds)};
    }
    if (snapshot) {
        snapshot->dragging = touch_.edge_drag ? std::optional(touch_.edge_drag->edge) : std::nullopt;
        snapshot->menu_shown = touch_.menu_shown;
    }
    return snapshot;
}

std::vector<TouchHandle> WindowSelectionState::touch_handles_of(EntityId id) const {
    const Participant* participant = touch_.active ? find(id) : nullptr;
    const auto carets = participant ? participant->registration.carets : std::nullopt;
    const auto snapshot = touch_selection();
    if (!carets || carets->start == carets->end || !snapshot || participant->scope != active_scope_)
        return {};
    // Not empty, since this participant has carets itself and is in the active scope. It gets both
    // handles if it is the sole one.
    const auto showing = participants_with_carets();
    std::vector<TouchHandle> handles;
    if (participant == showing.front() && snapshot->start_visible)
        handles.push_back({SelectionEdge::Start, carets->start});
    if (participant == showing.back() && snapshot->end_visible)
        handles.push_back({SelectionEdge::End, carets->end});
    return handles;
}

void WindowSelectionState::set_handle_rects(EntityId id, std::vector<Bounds> rects) {
    if (const auto found = participants_.find(id); found != participants_.end())
        found->second.handle_rects = std::move(rects);
}

bool WindowSelectionState::keeps_selection_at(Point position) const {
    const auto is_in = [position](const std::vector<Bounds>& rects) {
        return std::ranges::any_of(rects, [position](Bounds rect) { return rect.contains(position); });
    };
    // begin_frame empties ui_rects until they are registered again, so those of the frame before
    // count too.
    return touch_.active && (is_in(touch_.ui_rects) || is_in(touch_.previous_ui_rects) ||
                             std::ranges::any_of(participants_, [&](const auto& entry) {
                                 return is_in(entry.second.handle_rects);
                             }));
}

void WindowSelectionState::begin_edge_drag(SelectionEdge edge, Point position) {
    // Read before clear_state, since the new ends and the edge drag are built from it.
    const auto shown = touch_selection();
    if (!shown)
        return;
    clear_state();
    const bool is_end = edge == SelectionEdge::End;
    const SelectionEnds ends = inside(shown->start, shown->end);
    touch_.edge_drag = EdgeDrag::begin(edge, is_end ? shown->end : shown->start, position);
    touch_.cached = shown;
    // The handles lie over the very text that they hold, so hovering tells nothing here.
    anchor_ = endpoint(is_end ? ends.start : ends.end, nullptr);
    focus_ = endpoint(position + touch_.edge_drag->offset, nullptr);
    extended_ = anchor_->on_text || focus_->on_text;
    pressed_ = touch_.active = true;
    publish_snapshots();
    touch_changed();
}

void WindowSelectionState::update_edge_drag(Point position, Context& context) {
    // When a move leaves no text selected, the focus goes back to this value. That is published
    // once more, as update_in_window has already published the empty selection.
    const auto before = focus_;
    update_in_window(position + touch_.edge_drag->offset, context);
    if (!selects_text()) {
        focus_ = before;
        return publish_snapshots();
    }
    const auto [anchor, focus] = *window_points();
    const auto shown = touch_selection();
    // The two ends can be on one row without being at the same height.
    const bool same_row = shown && std::abs(focus.y - anchor.y) < shown->start.height() / 2;
    // With a caret 20 high, ends at y 104 and 110 differ by less than 10 and count as one row, so
    // x decides. A handle pulled past the anchor thereby turns from the end into the start.
    const bool is_backwards = same_row ? focus.x < anchor.x : focus.y < anchor.y;
    touch_.edge_drag->edge = is_backwards ? SelectionEdge::Start : SelectionEdge::End;
    touch_changed();
}

// Tests the text layouts rather than the registered carets, which still belong to the selection as
// last painted.
bool WindowSelectionState::selects_text() const {
    const auto points = window_points();
    return points && std::ranges::any_of(active_participants(), [&](const Participant* participant) {
               const auto state = participant->state.upgrade();
               return state->snapshot &&
                      std::ranges::any_of(state->hit_test_runs, [&](const TextSelectionRun& run) {
                          return project_selection_lines(run.layout, *points, run.line_bounds).has_value();
                      });
           });
}

void WindowSelectionState::drag_long_press(Point position, Context& context) {
    // select_at may have held a word; from here on the drag goes by points, from the anchor
    // already set. update_in_window ignores moves unless pressed_ is set.
    held_unit_.reset();
    pressed_ = true;
    update_in_window(position, context);
}

void WindowSelectionState::end_touch() {
    touch_.edge_drag.reset();
    held_unit_.reset();
    // Ends that reached no text are dropped here, so window_points has to be asked afterwards.
    end();
    touch_.active = touch_.menu_shown = window_points().has_value();
    touch_changed();
}

void WindowSelectionState::set_menu_shown(bool shown) {
    if (touch_.active && !touch_.edge_drag && std::exchange(touch_.menu_shown, shown) != shown)
        touch_changed();
}

// Spans the runs of the anchor's participant, not the whole window. Without runs the selection
// stays as it is.
void WindowSelectionState::select_all() {
    const Participant* participant = touch_.active ? anchor_participant() : nullptr;
    if (!participant)
        return;
    const auto& runs = participant->state.upgrade()->hit_test_runs;
    if (runs.empty())
        return;
    const auto carets = [](const TextSelectionRun& run) {
        return run.carets_of({0, run.layout.text.size()});
    };
    const SelectionEnds ends = inside(carets(runs.front()).start, carets(runs.back()).end);
    anchor_ = endpoint_in(*participant, ends.start);
    focus_ = endpoint_in(*participant, ends.end);
    table_cell_.reset();
    pressed_ = false;
    select_all_active_ = extended_ = touch_.menu_shown = true;
    publish_snapshots();
    touch_changed();
}

void WindowSelectionState::reset_touch() {
    for (auto& [id, participant] : participants_)
        participant.handle_rects.clear();
    touch_.edge_drag.reset();
    touch_.cached.reset();
    touch_.menu_shown = false;
    // Events go out just when a touch selection was active, so clearing any other selection stays
    // silent here.
    if (std::exchange(touch_.active, false))
        touch_changed();
}

void WindowSelectionState::touch_changed() {
    // While a drag goes on and no carets are registered, touch_selection returns the cached
    // snapshot itself, so this keeps it. At rest without carets it becomes empty.
    touch_.cached = touch_selection();
    for (const auto& [id, participant] : participants_) {
        if (const auto state = participant.state.upgrade(); state && state->snapshot)
            state->emit<TextSelectionEvent>(selection_event::TouchChanged{});
    }
    notify();
}

}  // namespace quorbin::tamsi::base
