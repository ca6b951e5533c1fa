/*
 * Brings the participants in step with what a frame draws, from begin_frame through the
 * register_participant calls to end_frame. A registration replaces the stored geometry at once,
 * but merely flags or collects what follows from it, since the rest of the frame is still to come.
 * end_frame then works that off in a fixed order: the stale go first so that they do not hinder
 * the numbering, and snapshots come before the handles and the pointer.
 */
#include "platform/window/context.h"
#include "tamsi/base/selection/window_selection.h"

namespace quorbin::tamsi::base {

void WindowSelectionState::begin_frame() {
    touch_.previous_ui_rects = std::exchange(touch_.ui_rects, {});
}

void WindowSelectionState::register_participant(const Entity<SelectableTextState>& state,
                                                TextSelectionRegistration registration,
                                                TextSelectionScopeId scope,
                                                std::weak_ptr<const void> marker) {
    const auto [entry, is_new] = participants_.try_emplace(state.id(), Participant{.state = state});
    Participant& participant = entry->second;
    // Refers to the stored registration, so the comparisons have to come before the move below
    // overwrites it.
    const TextSelectionRegistration& before = participant.registration;
    if (pressed_ && registration.scrollable && anchor_ && anchor_->participant == state.id() &&
        (before.scroll_offset != registration.scroll_offset || before.bounds != registration.bounds))
        anchor_scrolled_ = true;
    touch_.dirty |= touch_.active && (is_new || before.carets != registration.carets);

    // Until a frame draws them all, a newcomer counts as the last.
    if (is_new)
        participant.order = ++paint_order_.last_key;
    const Participant* previous = paint_order_.drawn.empty() ? nullptr : find(paint_order_.drawn.back());
    // A lower number than that of the one drawn just before means changed places. With A=1 and
    // B=2, a new C drawn between them gets 3, which B then reveals; a full frame renumbers them
    // A=1, C=2, B=3.
    paint_order_.dirty |=
        participant.marker.lock() != marker.lock() || (previous && previous->order > participant.order);
    paint_order_.drawn.push_back(state.id());

    participant.registration = std::move(registration);
    participant.scope = scope;
    participant.marker = std::move(marker);
    if (store_snapshot(state.id()))
        owed_notifications_.insert(state.id());
}

void WindowSelectionState::end_frame(Context& context) {
    remove_stale_participants();
    if (finish_registrations())
        context.refresh();
    publish_snapshots();
    if (std::exchange(touch_.dirty, false))
        touch_changed();
    if (std::exchange(anchor_scrolled_, false))
        follow_mouse(context);
}

void WindowSelectionState::remove_stale_participants() {
    const auto is_stale = [](const auto& entry) {
        return !entry.second.state || entry.second.marker.expired();
    };
    const auto has_departed = [&](const std::optional<Endpoint>& end) {
        const auto found = end ? participants_.find(end->participant) : participants_.end();
        return found != participants_.end() && is_stale(*found);
    };
    if (has_departed(anchor_) || has_departed(focus_) || has_departed(saved_anchor_) ||
        (held_unit_ && has_departed(held_unit_->start)))
        clear_state();
    // An entity can outlive its marker, and would go on showing its selection if it were erased
    // without being cleared.
    for (const auto& entry : participants_) {
        if (is_stale(entry) && entry.second.state && entry.second.state.upgrade()->shows_selection())
            clear_participant(entry.second);
    }
    std::erase_if(participants_, is_stale);
}

/// Numbers the participants in the order of painting. Returns whether that takes a frame in which the cached
/// ones are drawn too.
bool WindowSelectionState::finish_registrations() {
    const std::vector<EntityId> drawn = std::exchange(paint_order_.drawn, {});
    const std::set<EntityId> distinct(drawn.begin(), drawn.end());
    // While some are drawn from a cache, their places are unknown. One refresh is asked for, and
    // retried holds back more until a frame draws them all.
    if (!std::ranges::all_of(participants_,
                             [&](const auto& entry) { return distinct.contains(entry.first); }))
        return paint_order_.dirty && !std::exchange(paint_order_.retried, true);
    paint_order_ = {};
    for (const EntityId id : drawn) {
        if (const auto found = participants_.find(id); found != participants_.end())
            found->second.order = ++paint_order_.last_key;
    }
    return false;
}

}  // namespace quorbin::tamsi::base
