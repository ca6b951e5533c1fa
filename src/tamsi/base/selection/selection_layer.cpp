/*
 * Feeds the window's mouse, scroll and touch events to its selection state. The layer fetches the
 * state and begins its frame in prepaint, then registers the handlers anew in each paint. Handlers
 * run inside the state's `change`, which lets the owners' clear hooks wait until the handler is
 * done. Several of them split their work between the capture phase, which comes first, and the
 * bubble phase.
 */
#include "platform/layout/layout_style.h"
#include "platform/window/context.h"
#include "tamsi/base/selection/window_selection.h"

namespace quorbin::tamsi::base {

namespace {

using State = WindowSelectionState;

void on_mouse_down(State& state, const MouseDownEvent& event, DispatchPhase phase, Context& context) {
    if (event.button != MouseButton::Left || !Bounds{{}, context.viewport_size()}.contains(event.position) ||
        state.keeps_selection_at(event.position))
        return;
    // A double click with shift held starts afresh, and does not extend.
    const bool extend = event.click_count == 1 && event.modifiers.shift;
    // The capture phase readies the state before the bubble handlers of elements run. The
    // selection itself starts or grows only in the bubble phase.
    if (phase == DispatchPhase::Capture) {
        GlobalState::reset_text_selection_suppression();
        state.prepare_for_mouse_down(extend);
    } else {
        state.press(event.position, event.click_count, extend, context);
    }
}

void on_mouse_move(State& state, const MouseMoveEvent& event, DispatchPhase phase, Context& context) {
    // A move without a held button means that the gesture is over, even if its release was never
    // heard here.
    if (phase == DispatchPhase::Capture && !event.dragging())
        state.end();
    else if (phase == DispatchPhase::Bubble && event.dragging())
        state.drag_to(event.position, context);
}

void on_mouse_up(State& state, const MouseUpEvent& event, DispatchPhase, Context&) {
    if (event.button == MouseButton::Left && state.is_dragging_edge())
        state.end_touch();
    else
        state.end();
}

void on_mouse_exit(State& state, const MouseExitEvent&, DispatchPhase, Context&) {
    state.end();
}

void on_scroll(State& state, const ScrollWheelEvent& event, DispatchPhase phase, Context& context) {
    // The menu is taken away while scrolling goes on, and comes back with the event that ends it.
    if (phase == DispatchPhase::Capture)
        state.set_menu_shown(event.phase == TouchPhase::Ended);
    else
        state.follow_mouse(context);
}

void on_touch_drag(State& state, const TouchDragEvent& event, DispatchPhase phase, Context& context) {
    // The start is only noted, in whichever phase it arrives, and is left to travel on to others.
    if (event.phase == TouchPhase::Started)
        return GlobalState::note_touch();
    if (phase != DispatchPhase::Bubble || !state.is_dragging_edge())
        return;
    // The drag belongs to the handle now, so handlers further on must not act on it too.
    context.stop_propagation();
    if (event.phase == TouchPhase::Moved)
        state.drag_to(event.position, context);
    else
        state.end_touch();
}

void on_long_press(State& state, const LongPressEvent& event, DispatchPhase phase, Context& context) {
    if (phase != DispatchPhase::Bubble)
        return;
    if (event.phase == TouchPhase::Started) {
        if (context.default_prevented() || !state.is_selectable_at(event.position, context))
            return;
        GlobalState::reset_text_selection_suppression();
        // The old selection goes before the word is looked for, so it stays cleared even if no
        // word is found. The gesture is then left unclaimed.
        state.clear_state();
        if (!state.select_at(event.position, SelectionUnitKind::Word, context))
            return;
    } else if (context.gesture_owner() != state.entity_id()) {
        // Later events count only if this state claimed the gesture at its start. A long press
        // that began elsewhere is left alone.
        return;
    } else if (event.phase == TouchPhase::Moved) {
        state.drag_long_press(event.position, context);
    } else {
        state.end_touch();
    }
    context.claim_gesture(state.entity_id());
    context.stop_propagation();
}

class TextSelectionLayer final : public ElementNode {
public:
    ElementId element_id() const override { return "window-text-selection"; }

    LayoutId request_layout(Context& context) override {
        return context.request_layout({.position = Position::Absolute});
    }

    void prepaint(Bounds, Context& context) override {
        // The keyed state holds the entity from frame to frame, while the layer itself has only a
        // weak reference.
        state_ = context.keyed_state<Entity<State>>({}, [&] { return State::acquire(context); });
        state_.update(&State::begin_frame);
    }

    void paint(Bounds, Context& context) override {
        listen(on_mouse_down, context);
        listen(on_mouse_move, context);
        listen(on_mouse_up, context);
        listen(on_mouse_exit, context);
        listen(on_scroll, context);
        listen(on_touch_drag, context);
        listen(on_long_press, context);
    }

private:
    template <typename Event>
    void listen(void (*handle)(State&, const Event&, DispatchPhase, Context&), Context& context) const {
        context.on_mouse_event<Event>(
            [state = state_, handle](const Event& event, DispatchPhase phase, Context& context) {
                // The handler captures the weak reference, so once the state is gone `change`
                // returns without calling `handle`.
                State::change(state, [&](State& self) { handle(self, event, phase, context); });
            });
    }

    WeakEntity<State> state_;
};

}  // namespace

Element text_selection_layer() {
    return TextSelectionLayer();
}

}  // namespace quorbin::tamsi::base
