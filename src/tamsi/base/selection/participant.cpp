/*
 * Connects one selectable text with the selection state of its window. `register_frame` enters the
 * text for a frame and stores the window's state in the text's own entity, through which the later
 * calls for multi-clicks, table cells and touch handles reach it. Touch handles take two steps:
 * `prepaint_touch_handles` inserts their hitboxes, and `paint_touch_handles` takes these back to
 * add the listeners that start a drag. The window's state is held weakly, so it may be gone by the
 * time a method asks for it.
 */
#include "tamsi/base/selection/participant.h"

#include "platform/window/context.h"
#include "tamsi/base/selection/window_selection.h"

namespace quorbin::tamsi::base {

namespace {

/// Keyed state, which lasts for just as long as the element that asks for it is drawn.
struct RenderedMarker {
    // Only the lifetime of the token matters, not the character it points to: it goes when the
    // keyed state does.
    std::shared_ptr<const void> token = std::make_shared<char>();
};

// A mouse press and the start of a touch drag both lead to `begin`, which goes ahead only if the
// handle's hitbox is hit. The listeners capture the window's state weakly and so do not keep it
// alive.
void listen_for_handle_drag(const WeakEntity<WindowSelectionState>& state, const TouchHandleHitbox& handle,
                            Context& context) {
    const auto begin = [state, handle](Point position, Context& context) {
        if (!handle.hitbox.is_hovered_at(position, context))
            return;
        // The event ends with the handle. Passed on, the same press could also act on what lies
        // beneath.
        context.prevent_default();
        context.stop_propagation();
        WindowSelectionState::change(
            state, [&](WindowSelectionState& self) { self.begin_edge_drag(handle.edge, position); });
    };
    context.on_mouse_event<TouchDragEvent>(
        [begin](const TouchDragEvent& event, DispatchPhase phase, Context& context) {
            // Only the start of a touch is taken, and only if no other listener has prevented its
            // default. Moves and the release are not dealt with here.
            if (phase == DispatchPhase::Bubble && event.phase == TouchPhase::Started &&
                !context.default_prevented())
                begin(event.position, context);
        });
    context.on_mouse_event<MouseDownEvent>(
        [begin](const MouseDownEvent& event, DispatchPhase phase, Context& context) {
            if (phase == DispatchPhase::Bubble && event.button == MouseButton::Left)
                begin(event.position, context);
        });
}

}  // namespace

TextSelectionHandle::TextSelectionHandle(ParticipantHooks hooks)
    : state_(make_entity<SelectableTextState>(std::move(hooks))) {}

Subscription TextSelectionHandle::subscribe(std::function<void(const TextSelectionEvent&)> on_event) const {
    return quorbin::subscribe<TextSelectionEvent>(state_, std::move(on_event));
}

void TextSelectionHandle::set_hit_test_runs(std::vector<TextSelectionRun> runs) const {
    state_.update([&](SelectableTextState& state) { state.hit_test_runs = std::move(runs); });
}

void TextSelectionHandle::register_frame(TextSelectionRegistration registration, Context& context) const {
    // Without a selection state in the window there is nothing to take part in, and the text is
    // left unregistered.
    const auto window_state = WindowSelectionState::existing(context);
    if (!window_state)
        return;
    // The other methods find the window through this field, so it has to be set before they can
    // have an effect.
    state_.update([&](SelectableTextState& state) { state.window_state = window_state; });
    // The id in the key gives each text a marker of its own. Its token goes along with the
    // registration, which ties that to the text still being drawn.
    const auto& marker = context.keyed_state<RenderedMarker>({"text-selection-participant", id()});
    window_state.update(&WindowSelectionState::register_participant, state_, std::move(registration),
                        current_text_selection_scope(), marker.token);
}

void TextSelectionHandle::set_local_selection(bool has_selection) const {
    state_.update([&](SelectableTextState& state) { state.local_selection = has_selection; });
}

void TextSelectionHandle::hold_multi_click(CaretPair carets, SelectionUnitKind kind) const {
    state_->window_state.update(&WindowSelectionState::hold_multi_click, id(), carets, kind);
}

void TextSelectionHandle::record_table_cell(Bounds cell) const {
    state_->window_state.update(&WindowSelectionState::record_table_cell, id(), cell);
}

// No cell is reported either when the window's state is gone or when it holds none for this text.
std::optional<Bounds> TextSelectionHandle::table_cell_selection() const {
    const auto window_state = state_->window_state.upgrade();
    return window_state ? window_state->table_cell_selection(id()) : std::nullopt;
}

void TextSelectionHandle::clear_table_cell_selection() const {
    state_->window_state.update(&WindowSelectionState::clear_table_cell_selection, id());
}

std::optional<SelectionEnds> TextSelectionHandle::selection_points(std::optional<Bounds> cell) const {
    if (!snapshot())
        return std::nullopt;
    const SelectionEnds points = snapshot()->window_points;
    // If the selection is confined to a table cell, that cell is passed on together with the point
    // where the selection starts. `cell` is the one the caller asks about, and may be absent.
    const auto confining = table_cell_selection();
    return confine_to_cell(confining ? std::optional(CellAnchor{points.start, *confining}) : std::nullopt,
                           cell, points);
}

// The result must be kept until painting and handed to `paint_touch_handles`. It is empty if the
// window's state is gone or has no handles for this text.
std::vector<TouchHandleHitbox> TextSelectionHandle::prepaint_touch_handles(Context& context) const {
    std::vector<TouchHandleHitbox> hitboxes;
    if (const auto window_state = state_->window_state.upgrade()) {
        for (const TouchHandle& handle : window_state->touch_handles_of(id()))
            hitboxes.push_back(
                {handle.edge, context.insert_hitbox(handle.hit_area(), HitboxBehavior::BlockMouse)});
    }
    return hitboxes;
}

void TextSelectionHandle::paint_touch_handles(const std::vector<TouchHandleHitbox>& hitboxes, Hsla color,
                                              Context& context) const {
    const auto window_state = state_->window_state.upgrade();
    if (!window_state)
        return;
    // The handles are asked for again and drawn as they stand now, while the listeners below use
    // the hitboxes from the prepaint.
    for (const TouchHandle& handle : window_state->touch_handles_of(id()))
        handle.paint(context.scene(), color);
    std::vector<Bounds> rects;
    for (const TouchHandleHitbox& handle : hitboxes) {
        rects.push_back(handle.hitbox.bounds);
        listen_for_handle_drag(window_state, handle, context);
    }
    // An empty list is handed over as well, so that the window's state also learns that this text
    // has no handles in the frame.
    window_state.update(&WindowSelectionState::set_handle_rects, id(), std::move(rects));
}

}  // namespace quorbin::tamsi::base
