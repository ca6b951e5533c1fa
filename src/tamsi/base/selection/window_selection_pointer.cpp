/*
 * Turns presses and moves of the pointer into an anchor and a focus, each held relative to the
 * content of a participant so that it stays with the text when that scrolls.
 * prepare_for_mouse_down clears the old selection, press starts a new one or, with Shift, takes up
 * the saved anchor, and drag_to moves the focus until end. pressed_ gates the moves, extended_
 * records whether text was reached, and held_unit_ makes a drag go by whole words or lines.
 * publish_snapshots passes the changes on.
 */
#include "platform/window/context.h"
#include "tamsi/base/selection/window_selection.h"

namespace quorbin::tamsi::base {

WindowSelectionState::Endpoint WindowSelectionState::endpoint_in(const Participant& participant,
                                                                 Point position) {
    return {{participant.state.id(), position - participant.registration.content_origin()}, true, true};
}

WindowSelectionState::Endpoint WindowSelectionState::endpoint(Point position, const Context* context) const {
    const auto candidates = active_participants();
    if (candidates.empty())
        return {{.local_point = position}};
    // The smallest one that is hit, else the nearest that begins above, else the topmost.
    enum Rank { Hit, Above, Below };
    // Pairs compare by rank first, then by area or distance. With the pointer at y 50, no hit, and
    // tops at 10, 40 and 70, the distances are 40, 10 and 20, and the one at 40 wins.
    const auto rank = [&](const Participant* participant) {
        const TextSelectionRegistration& place = participant->registration;
        if (context ? place.hitbox.is_hovered_at(position, *context) : place.bounds.contains(position))
            return std::pair(Hit, place.bounds.width() * place.bounds.height());
        return std::pair(place.bounds.top() <= position.y ? Above : Below,
                         std::abs(place.bounds.top() - position.y));
    };
    const Participant* chosen = *std::ranges::min_element(candidates, {}, rank);
    Endpoint end = endpoint_in(*chosen, position);
    end.direct_hit = rank(chosen).first == Hit;
    end.on_text = end.direct_hit && std::ranges::any_of(chosen->registration.text_rects,
                                                        [&](Bounds rect) { return rect.contains(position); });
    return end;
}

bool WindowSelectionState::is_selectable_at(Point position, const Context& context) const {
    return !keeps_selection_at(position) && endpoint(position, &context).on_text;
}

void WindowSelectionState::prepare_for_mouse_down(bool extend) {
    // Copied before clear_state drops them. The anchor goes back as saved_anchor_, so it takes
    // effect only when begin_in_window takes it up.
    auto kept = std::tuple(anchor_, held_unit_, table_cell_, select_all_active_);
    clear_state();
    if (extend)
        std::tie(saved_anchor_, held_unit_, table_cell_, select_all_active_) = std::move(kept);
}

void WindowSelectionState::press(Point position, int click_count, bool extend, Context& context) {
    if (GlobalState::is_text_selection_suppressed()) {
        saved_anchor_.reset();
    } else if (click_count == 1 && !pressed_) {
        begin_in_window(position, extend, context);
    } else if (click_count > 1) {
        const bool selected = select_at(
            position, click_count == 2 ? SelectionUnitKind::Word : SelectionUnitKind::Line, context);
        if (GlobalState::is_touch_press()) {
            end_touch();
        } else if (selected) {
            // select_at leaves pressed_ off; set again here, it lets the drag that may follow
            // extend by the held unit.
            pressed_ = true;
            publish_snapshots();
        }
    }
}

void WindowSelectionState::begin_in_window(Point position, bool extend, Context& context) {
    const auto earlier = std::exchange(saved_anchor_, std::nullopt);
    const Endpoint target = endpoint(position, &context);
    // An earlier anchor that no longer resolves gives way to the pressed point.
    anchor_ = extend && resolve(earlier) ? *earlier : target;
    focus_ = target;
    extended_ = anchor_->on_text || target.on_text;
    pressed_ = true;
    if (extend && held_unit_)
        extend_unit(*held_unit_, target, position);
    focus_participant(target, context);
    publish_snapshots();
}

std::optional<CaretPair> WindowSelectionState::unit_carets_at(const Endpoint& endpoint, Point position,
                                                              SelectionUnitKind kind,
                                                              bool must_hit_character) const {
    const Participant* participant = endpoint.direct_hit ? find(endpoint.participant) : nullptr;
    if (!participant)
        return std::nullopt;
    for (const TextSelectionRun& run : participant->state.upgrade()->hit_test_runs) {
        if (run.layout.bounds.contains(position)) {
            const IndexHit hit = run.layout.index_for_position(position);
            // A double click that hits no character finds no word, whereas a line or a running
            // drag makes do with the index of an inexact hit.
            return hit.exact || !must_hit_character ? run.unit_carets(hit.index, kind) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<WindowSelectionState::SelectionUnit>
WindowSelectionState::unit_of(EntityId id, CaretPair carets, SelectionUnitKind kind) const {
    const Participant* participant = find(id);
    if (!participant)
        return std::nullopt;
    return SelectionUnit{endpoint_in(*participant, carets.start.center()),
                         endpoint_in(*participant, carets.end.center()), kind, carets.start.height(),
                         carets.end.height()};
}

bool WindowSelectionState::select_at(Point position, SelectionUnitKind kind, Context& context) {
    const Endpoint target = endpoint(position, &context);
    const auto carets = target.on_text
                            ? unit_carets_at(target, position, kind, kind == SelectionUnitKind::Word)
                            : std::nullopt;
    if (!carets)
        return false;
    // unit_carets_at has just found this participant, so unit_of yields a value to dereference.
    held_unit_ = unit_of(target.participant, *carets, kind);
    anchor_ = held_unit_->start;
    focus_ = held_unit_->end;
    pressed_ = false;
    extended_ = true;
    focus_participant(target, context);
    publish_snapshots();
    return true;
}

// Leaves anchor_ and focus_ alone; the next move sets them through extend_unit.
void WindowSelectionState::hold_multi_click(EntityId participant, CaretPair carets, SelectionUnitKind kind) {
    if (const auto unit = unit_of(participant, carets, kind)) {
        held_unit_ = unit;
        pressed_ = true;
        publish_snapshots();
    }
}

// The anchor flips to the far end of the unit, so that the unit stays selected on whichever side
// the pointer is. For a word from x 40 to 80 on a row from y 100 to 120, a pointer at (30, 110)
// anchors at 80 and one at (90, 110) at 40, while (60, 110) selects just the word.
void WindowSelectionState::extend_unit(const SelectionUnit& unit, Endpoint target, Point position) {
    const auto start = resolve(unit.start);
    const auto end = resolve(unit.end);
    if (!start || !end) {
        extended_ |= target.on_text;
        focus_ = target;
        return;
    }
    const Bounds first = Bounds::centered_at(*start, {0, unit.start_height});
    const Bounds last = Bounds::centered_at(*end, {0, unit.end_height});
    const bool is_before = position.y < first.top() || (position.y < first.bottom() && position.x < start->x);
    const bool is_after = position.y >= last.bottom() || (position.y >= last.top() && position.x > end->x);
    // Over another unit, target is shifted onto one of its carets. It was made from position, so
    // the distance from there is what has to be added.
    if (!is_before && !is_after)
        target = unit.end;
    else if (const auto carets = unit_carets_at(target, position, unit.kind, false))
        target.local_point += (is_before ? carets->start : carets->end).center() - position;
    anchor_ = is_before ? unit.end : unit.start;
    focus_ = target;
    extended_ = true;
}

void WindowSelectionState::update_in_window(Point position, Context& context) {
    if (!pressed_ || context.active_drag())
        return;
    const Endpoint target = endpoint(position, touch_.edge_drag ? nullptr : &context);
    if (held_unit_) {
        extend_unit(*held_unit_, target, position);
    } else {
        extended_ |= target.on_text;
        focus_ = target;
    }
    publish_snapshots();
    update_auto_scroll(position);
}

void WindowSelectionState::drag_to(Point position, Context& context) {
    if (touch_.edge_drag)
        update_edge_drag(position, context);
    else
        update_in_window(position, context);
}

// Bypasses update_edge_drag, so the offset of a dragged handle is added here, and which edge it is
// does not get worked out anew.
void WindowSelectionState::follow_mouse(Context& context) {
    update_in_window(context.mouse_position() + touch_.edge_drag.value_or(EdgeDrag()).offset, context);
}

void WindowSelectionState::end() {
    // Done even when nothing is pressed, so that an anchor saved for a press that never came does
    // not linger.
    saved_anchor_.reset();
    if (!std::exchange(pressed_, false))
        return;
    // Comes before the ends are dropped, as it needs the anchor to find the participant to stop.
    stop_anchor_auto_scroll();
    if (!extended_)
        anchor_ = focus_ = std::nullopt;
    publish_snapshots();
}

}  // namespace quorbin::tamsi::base
