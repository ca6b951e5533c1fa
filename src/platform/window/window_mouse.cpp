/*
 * Takes a host event through the window: a filter for file panels, a redraw for keys and presses,
 * then dispatch by the event's type. Pointer events update the remembered position, hit-test
 * `shown`, and run its listeners in two passes before the cursor is settled. Listeners answer
 * through the Context methods below, which change flags and the drag on the same Window. Dispatch
 * reads `shown`, while new listeners and cursor requests go into `next`.
 */
#include "platform/window/app.h"
#include "platform/window/window.h"
#include "support/overloaded.h"

namespace quorbin {

bool Window::handle_event(const HostEvent& event) {
    if (held_by_panel(event))
        return false;
    // Keys go where the focus is, which only a frame can tell. A press goes to what is under the pointer once
    // the window has caught up, as its release will, so that content that moved meanwhile takes the click.
    if (std::holds_alternative<KeyDownEvent>(event) || std::holds_alternative<KeyUpEvent>(event) ||
        std::holds_alternative<MouseDownEvent>(event))
        draw();
    // Checked after the draw as well as before any dispatch, so a window closed by now runs no
    // listener.
    if (closed)
        return false;

    UpdateScope update;
    // Both flags still hold what the previous event's listeners left, so each event starts them
    // afresh.
    propagating_ = true;
    default_prevented_ = false;
    std::visit(Overloaded{
                   [&](const KeyDownEvent& key) { dispatch_key_down(key); },
                   [&](const KeyUpEvent& key) { dispatch_to_key_listeners(type_id<KeyUpEvent>(), &key); },
                   [&](const ModifiersChangedEvent& change) {
                       // Stored before the dispatch, so that a listener asking `modifiers()` gets
                       // the new state.
                       modifiers_ = change.modifiers;
                       dispatch_to_key_listeners(type_id<ModifiersChangedEvent>(), &change);
                       // Cursor requests may depend on Alt, so the cursor can change while the
                       // pointer rests.
                       show_cursor();
                   },
                   [&](const FileDropEvent& drop) { dispatch_file_drop(drop); },
                   [&](const auto& pointer) { dispatch_mouse(pointer); },
               },
               event);
    // True tells the caller that a listener stopped the event or prevented its default.
    return !propagating_ || default_prevented_;
}

bool Window::held_by_panel(const HostEvent& event) {
    // While a file panel waits over one of the program's windows, a press in another must not start what the
    // panel's answer would then run into, as docking the document back or jumping to the source. The pointer
    // still hovers and the wheel still scrolls.
    if (std::holds_alternative<MouseDownEvent>(event)) {
        // Kept across events: a press held here also holds the moves and the release that belong
        // to it, even if the panel closes in between.
        press_held_ = app().file_panel_open();
        return press_held_;
    }
    if (!press_held_)
        return false;
    if (std::holds_alternative<MouseUpEvent>(event)) {
        press_held_ = false;
        return true;
    }
    if (const auto* move = std::get_if<MouseMoveEvent>(&event)) {
        // The release may have come outside every window.
        press_held_ = move->pressed_button.has_value();
        // A move with no button down ends the hold and is itself let through.
        return press_held_;
    }
    return false;
}

// The order matters: position and modifiers first, then the hit test that listeners are matched
// against, then the listeners, and the cursor last, since they may have changed the drag.
template <typename Event>
void Window::dispatch_mouse(const Event& event) {
    mouse_position_ = event.position;
    mouse_inside_ = !std::same_as<Event, MouseExitEvent>;
    // Event types that carry no modifiers leave the last known ones in place.
    if constexpr (requires { event.modifiers; })
        modifiers_ = event.modifiers;
    if (mouse_inside_)
        note_input_device(false);

    // After an exit this leaves an empty hit test instead of the last hover.
    track_mouse(shown);
    dispatch_to_mouse_listeners(type_id<Event>(), &event);

    // The owner is cleared only after the listeners have run, so they can still ask for it during
    // the closing phase.
    if constexpr (std::same_as<Event, TouchDragEvent> || std::same_as<Event, LongPressEvent>) {
        if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled)
            gesture_owner_ = 0;
    }
    // A listener sees the drag during the release and may take it; what nobody took is dropped
    // here.
    if (drag_ && std::same_as<Event, MouseUpEvent>)
        take_drag();
    else if (drag_ && std::same_as<Event, MouseMoveEvent>)
        invalidate();
    show_cursor();
}

// Capture runs in the order of registration and Bubble in reverse: listeners A and B are called A,
// B, B, A. The flag is read again before each call, so stopping during Capture skips the whole
// Bubble pass too.
void Window::dispatch_to_mouse_listeners(TypeId type, const void* event) {
    const auto& listeners = shown.mouse_listeners;
    // The event travels as an untyped pointer, so the type must match before a listener may get
    // it. A listener over hitbox 0 hears the event wherever the pointer is.
    const auto hears = [&](const quorbin::EventListener& listener) {
        return listener.event == type && (listener.over == 0 || under_mouse.is_hovered(listener.over));
    };
    for (auto listener = listeners.begin(); propagating_ && listener != listeners.end(); ++listener) {
        if (hears(*listener))
            listener->call(event, DispatchPhase::Capture, *this);
    }
    for (auto listener = listeners.rbegin(); propagating_ && listener != listeners.rend(); ++listener) {
        if (hears(*listener))
            listener->call(event, DispatchPhase::Bubble, *this);
    }
}

void Window::dispatch_synthetic_scroll(const ScrollWheelEvent& event) {
    // The event that led to this one may not have been answered to the host yet.
    const bool propagating = std::exchange(propagating_, true);
    const bool prevented = std::exchange(default_prevented_, false);
    // Aimed at the event's own position without touching `mouse_position_`, so `track_mouse` can
    // restore the real hover afterwards.
    under_mouse = shown.hit_test(event.position);
    dispatch_to_mouse_listeners(type_id<ScrollWheelEvent>(), &event);
    track_mouse(shown);
    propagating_ = propagating;
    default_prevented_ = prevented;
}

/// To elements, files from another program are a drag like any other.
void Window::dispatch_file_drop(const FileDropEvent& event) {
    using enum FileDropEvent::Phase;
    // A drop starts the drag anew, so the release below carries the files of the drop event
    // itself.
    if (event.phase == Entered || event.phase == Dropped)
        start_drag({.type = type_id<ExternalPaths>(), .value = std::make_shared<ExternalPaths>(event.files)});

    if (event.phase == Dropped) {
        dispatch_mouse(MouseUpEvent{.position = event.position});
    } else if (event.phase == Exited) {
        // Taken before the exit is dispatched, so its listeners find no drag.
        take_drag();
        dispatch_mouse(MouseExitEvent{.position = mouse_position_});
    } else {
        // Entering and moving both look like a move with the left button down, as in a drag within
        // the program.
        dispatch_mouse(MouseMoveEvent{.position = event.position, .pressed_button = MouseButton::Left});
    }
}

void Window::track_mouse(const Frame& frame) {
    under_mouse = mouse_inside_ ? frame.hit_test(mouse_position_) : HitTest();
}

// Among requests of one kind the last that applies wins. A request for hitbox 0 beats any hovered
// one, whatever their order, and the drag's cursor beats both; with none, it is the arrow.
void Window::show_cursor() {
    std::optional<CursorStyle> hovered;
    std::optional<CursorStyle> everywhere;
    for (const CursorRequest& request : shown.cursors) {
        // A request without `alt` applies either way; one with it applies only while the Alt key
        // is in that state.
        if (request.alt && *request.alt != modifiers_.alt)
            continue;
        if (request.hitbox == 0)
            everywhere = request.style;
        else if (under_mouse.is_hovered(request.hitbox))
            hovered = request.style;
    }
    if (drag_ && drag_->cursor)
        everywhere = drag_->cursor;

    const CursorStyle style = everywhere.value_or(hovered.value_or(CursorStyle::Arrow));
    // The host is told only when the style differs from the last one set.
    if (std::exchange(cursor_, style) != style)
        host->set_cursor(style);
}

// Refreshes only when input switches between keyboard and pointer, not at every event.
void Window::note_input_device(bool keyboard) {
    if (std::exchange(last_input_was_keyboard_, keyboard) != keyboard)
        refresh();
}

bool Hitbox::is_hovered(const Context& context) const {
    return Window::of(context).under_mouse.is_hovered(id);
}

bool Hitbox::should_handle_scroll(const Context& context) const {
    return Window::of(context).under_mouse.takes_scroll(id);
}

// Makes a fresh hit test instead of using the stored one, against `next` while a frame is being
// drawn.
bool Hitbox::is_hovered_at(Point position, const Context& context) const {
    const Window& window = Window::of(context);
    return (window.drawing ? window.next : window.shown).hit_test(position).is_hovered(id);
}

void Context::set_cursor_style(CursorStyle style, const Hitbox& hitbox, std::optional<bool> alt) {
    if (hitbox)
        Window::of(*this).next.cursors.push_back({style, hitbox.id, alt});
}

void Context::add_mouse_listener(TypeId event, EventListener listener, HitboxId over, bool placeless) {
    Window::of(*this).next.mouse_listeners.push_back({event, std::move(listener), over, placeless});
}

void Context::stop_propagation() {
    Window::of(*this).propagating_ = false;
}

// Undoes a `stop_propagation` made earlier in the same listener, as the flag is next read once the
// listener returns.
void Context::propagate() {
    Window::of(*this).propagating_ = true;
}

void Context::prevent_default() {
    Window::of(*this).default_prevented_ = true;
}

bool Context::default_prevented() const {
    return Window::of(*this).default_prevented_;
}

// The event is copied into the deferred call, which may run after the caller's own is gone.
void Context::dispatch_scroll(const ScrollWheelEvent& event) {
    defer([event](Context& context) { Window::of(context).dispatch_synthetic_scroll(event); });
}

// The claim lasts until a touch drag or long press ends or is cancelled, or another claim replaces
// it.
void Context::claim_gesture(EntityId owner) {
    Window::of(*this).gesture_owner_ = owner;
    prevent_default();
}

EntityId Context::gesture_owner() const {
    return Window::of(*this).gesture_owner_;
}

Point Context::mouse_position() const {
    return Window::of(*this).mouse_position_;
}

Modifiers Context::modifiers() const {
    return Window::of(*this).modifiers_;
}

bool Context::is_window_hovered() const {
    return Window::of(*this).mouse_inside_;
}

bool Context::last_input_was_keyboard() const {
    return Window::of(*this).last_input_was_keyboard_;
}

// The pointer leads into the window's own drag, so it must not be kept past `take_drag` or a new
// `start_drag`.
const ActiveDrag* Context::active_drag() const {
    const auto& drag = Window::of(*this).drag_;
    return drag ? &*drag : nullptr;
}

void Context::start_drag(ActiveDrag drag) {
    Window::of(*this).drag_ = std::move(drag);
    refresh();
}

// Leaves the window without a drag, so a second call gives nothing.
std::optional<ActiveDrag> Context::take_drag() {
    refresh();
    return std::exchange(Window::of(*this).drag_, std::nullopt);
}

}  // namespace quorbin
