#include "platform/window/context.h"
#include "tamsi/base/selection/window_selection.h"

namespace quorbin::tamsi::base {

namespace {

/// Stands for an edge at which nothing is cut off, and which no pointer reaches.
constexpr float far_edge = 10'000'000;
/// Wheel events are aimed this far inside the zone.
constexpr float aim_margin = 1;
/// So many more are sent once the content has stopped moving.
constexpr int most_stalled_ticks = 2;

void ask_to_scroll(const WeakEntity<SelectableTextState>& participant, std::optional<float> speed) {
    participant.update([&](SelectableTextState& state) {
        state.emit<TextSelectionEvent>(selection_event::AutoScroll{speed});
    });
}

}  // namespace

void WindowSelectionState::update_auto_scroll(Point position) {
    const Participant* anchor = anchor_participant();
    if (!anchor)
        return;
    if (const TextSelectionRegistration& place = anchor->registration; place.scrollable) {
        auto_scroll_.stop();
        const Bounds visible = place.bounds.intersect(place.hitbox.content_mask);
        return ask_to_scroll(anchor->state, visible.is_empty()
                                                ? std::nullopt
                                                : AutoScroll::compute_delta(visible, position.y));
    }
    const auto zone = scroll_zone(*anchor);
    if (!zone)
        return stop_anchor_auto_scroll();
    // The wheel events that are sent from here come back as moves of a pointer that has not moved.
    if (auto_scroll_.last_pointer != position)
        edge_scroll_ = {};
    edge_scroll_.target = zone->inset(aim_margin).clamp(position);
    auto_scroll_.set(AutoScroll::compute_delta(*zone, position.y),
                     callback(&WindowSelectionState::scroll_tick));
    auto_scroll_.last_pointer = position;
}

/// The part of the window that shows the anchor, as far as text is cut off at its top or bottom.
std::optional<Bounds> WindowSelectionState::scroll_zone(const Participant& anchor) const {
    const Bounds own_mask = anchor.registration.hitbox.content_mask;
    float top = -far_edge;
    float bottom = far_edge;
    for (const Participant* participant : active_participants()) {
        const Bounds bounds = participant->registration.bounds;
        const Bounds mask = participant->registration.hitbox.content_mask;
        if (bounds.top() < mask.top() && mask.top() <= own_mask.top())
            top = std::max(top, mask.top());
        if (bounds.bottom() > mask.bottom() && mask.bottom() >= own_mask.bottom())
            bottom = std::min(bottom, mask.bottom());
    }
    const Bounds zone = Bounds::from_edges(own_mask.left(), top, own_mask.right(), bottom);
    if ((top == -far_edge && bottom == far_edge) || std::min(zone.width(), zone.height()) < 2 * aim_margin)
        return std::nullopt;
    return zone;
}

void WindowSelectionState::scroll_tick(float speed) {
    const Participant* anchor = anchor_participant();
    const auto origin = anchor ? std::optional(anchor->registration.content_origin()) : std::nullopt;
    if (std::exchange(edge_scroll_.last_content_origin, origin) != origin)
        edge_scroll_.stalled_ticks = 0;
    else if (edge_scroll_.stalled_ticks == most_stalled_ticks)
        return;
    else
        ++edge_scroll_.stalled_ticks;
    if (Context* context = window_.get())
        context->dispatch_scroll({edge_scroll_.target, ScrollDelta::pixels(0, -speed)});
}

void WindowSelectionState::stop_anchor_auto_scroll() {
    auto_scroll_.stop();
    if (const Participant* anchor = anchor_participant())
        ask_to_scroll(anchor->state, std::nullopt);
}

}  // namespace quorbin::tamsi::base
