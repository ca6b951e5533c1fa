/*
 * Registers the mouse listeners that give a `Behavior` its clicks, drags, drops, hover reports,
 * focus and scrolling. A press over the element is kept in its state; a release of the same button
 * ends it and may make it a click, while a long enough move turns it into a drag. The listeners
 * hold the behavior by shared pointer or carry copies of a handler and the hitbox or its bounds,
 * so they do not refer to the vectors they were made from. Work done in the capture phase comes
 * before bubbling listeners can stop the event.
 */
#include "platform/element/behavior.h"

namespace quorbin {

namespace {

using enum DispatchPhase;
using SharedBehavior = std::shared_ptr<Behavior>;

/// How far a pressed pointer must move to begin a drag, in pixels.
constexpr float drag_threshold = 3;

/// A press counts as outside by geometry alone: one on a child that blocks the mouse is still inside.
bool is_outside(const Hitbox& hitbox, const MouseDownEvent& event, const Context&) {
    return !hitbox.bounds.intersect(hitbox.content_mask).contains(event.position);
}

// A release goes by hover instead of geometry, so it counts as outside whenever the hitbox is not
// hovered, even at a point within its bounds.
bool is_outside(const Hitbox& hitbox, const MouseUpEvent&, const Context& context) {
    return !hitbox.is_hovered(context);
}

template <typename Event>
void add_button_listeners(const std::vector<Behavior::ButtonListener<Event>>& listeners, const Hitbox& hitbox,
                          Context& context) {
    for (const auto& listener : listeners) {
        context.on_mouse_event<Event>(
            [listener, hitbox](const Event& event, DispatchPhase phase, Context& context) {
                // Only `Over` listeners wait for the bubble phase, where a listener that ran
                // earlier may stop the event; those of another scope run in the capture phase. A
                // listener that names no button compares the event's button with itself and so
                // accepts any.
                if (phase != (listener.scope == PointerScope::Over ? Bubble : Capture) ||
                    listener.button.value_or(event.button) != event.button)
                    return;
                if (listener.scope == PointerScope::Outside ? is_outside(hitbox, event, context)
                                                            : hitbox.is_hovered(context))
                    listener.handler(event, context);
            });
    }
}

// `is_target` decides what counts as being over the element: wheel listeners pass
// `should_handle_scroll`, the others `is_hovered`.
template <typename Event>
void add_plain_listeners(const std::vector<Handler<Event>>& handlers, const Hitbox& hitbox,
                         bool (Hitbox::*is_target)(const Context&) const, Context& context) {
    for (const auto& handler : handlers) {
        context.on_mouse_event<Event>([=](const Event& event, DispatchPhase phase, Context& context) {
            if (phase == Bubble && (hitbox.*is_target)(context))
                handler(event, context);
        });
    }
}

void add_focus_on_press(const SharedBehavior& element, Context& context) {
    context.on_mouse_event<MouseDownEvent>(
        [element](const MouseDownEvent&, DispatchPhase phase, Context& context) {
            // Preventing the default is how the element's own press listeners, or a focusable
            // element inside it that ran first, keep the focus from moving here.
            if (phase != Bubble || !element->is_hovered(context) || context.default_prevented())
                return;
            context.focus(element->focus);
            context.prevent_default();  // Or a focusable ancestor would take the focus away again.
        });
}

// A redraw is asked for only where the press can show: in the element's state styles, or through
// its group.
void set_press(Behavior& element, std::optional<MouseDownEvent> press) {
    element.state->press = press;
    if (element.group || !element.state_styles.empty())
        element.redraw.notify();
}

void add_press_tracking(const SharedBehavior& element, Context& context) {
    context.on_mouse_event<MouseDownEvent>(
        [element](const MouseDownEvent& event, DispatchPhase phase, Context& context) {
            // Buttons other than the left one are tracked only if someone listens for their
            // clicks.
            const bool wanted = event.button == MouseButton::Left || !element->aux_clicks.empty();
            if (phase == Bubble && wanted && element->is_hovered(context))
                set_press(*element, event);
        });
    // The press ends in the capture phase, so that no listener can leave it stuck by stopping the release.
    context.on_mouse_event<MouseUpEvent>(
        [element](const MouseUpEvent& event, DispatchPhase phase, Context& context) {
            // The capture phase moves the press into `ended_press` and the bubble phase takes it
            // out to click. If a listener stops the release in between, no click follows, and this
            // exchange discards the leftover at the next release, before it could pair with the
            // wrong one.
            const auto ended = std::exchange(element->ended_press, std::nullopt);
            const auto press = element->state->press;
            if (phase == Capture && press && press->button == event.button) {
                // A release away from the element, or one that ends a drag, clears the press
                // without a click.
                if (element->is_hovered(context) && !context.active_drag())
                    element->ended_press = press;
                set_press(*element, std::nullopt);
            } else if (phase == Bubble && ended) {
                element->click({ClickEvent::Source::Mouse, event.button, event.position, ended->position,
                                event.modifiers, ended->click_count, element->hitbox.bounds},
                               context);
            }
        });
}

void add_drag_source(const SharedBehavior& element, std::optional<CursorStyle> cursor, Context& context) {
    context.on_mouse_event<MouseMoveEvent>(
        [element, cursor](const MouseMoveEvent& event, DispatchPhase phase, Context& context) {
            const auto press = element->state->press;
            // The distance is measured in a straight line from the press: a move by (2, 2) is
            // about 2.8 pixels and starts nothing, one by (3, 0) starts the drag.
            if (phase != Bubble || !press || !event.dragging() || context.active_drag() ||
                (event.position - press->position).magnitude() < drag_threshold)
                return;
            const Behavior::DragSource& source = *element->drag_source;
            // For a press at (110, 45) on an element whose origin is (100, 40), the grip is (10,
            // 5).
            const Point grip = press->position - element->hitbox.bounds.origin;
            // With the press gone, the release that ends the drag cannot also click, and later
            // moves cannot start a second drag from the same press.
            set_press(*element, std::nullopt);
            context.start_drag({source.type, source.value, source.ghost(grip, context), grip, cursor});
            context.stop_propagation();
        });
}

void add_drag_targets(const SharedBehavior& element, Context& context) {
    for (const auto& listener : element->drag_moves) {
        // There is no hover test here: the handler hears of each move during a drag of its type,
        // wherever the pointer is, and can compare the position with the bounds it gets.
        context.on_mouse_event<MouseMoveEvent>(
            [listener, bounds = element->hitbox.bounds](const MouseMoveEvent& event, DispatchPhase phase,
                                                        Context& context) {
                const ActiveDrag* drag = context.active_drag();
                if (phase != Capture || !drag || drag->type != listener.type)
                    return;
                const auto value = drag->value;  // The handler may end the drag.
                listener.handler(event, bounds, value.get(), context);
            });
    }
    for (const auto& listener : element->drops) {
        context.on_mouse_event<MouseUpEvent>(
            [listener, hitbox = element->hitbox](const MouseUpEvent&, DispatchPhase phase, Context& context) {
                const ActiveDrag* drag = context.active_drag();
                if (phase != Bubble || !drag || drag->type != listener.type || !hitbox.is_hovered(context))
                    return;
                // The drag is taken before the handler runs, so a second drop listener for the
                // same release finds no active drag and returns.
                const auto dropped = context.take_drag();
                listener.handler(dropped->value.get(), context);
                context.stop_propagation();
            });
    }
}

// The last reported value lives in the element's state, so handlers hear only of changes, however
// often the check runs. The check made during registration records its news at once but defers the
// handlers.
void add_hover_reports(const SharedBehavior& element, Context& context) {
    /// Records whether the element is hovered, and returns that if it is news.
    const auto change = [element](const Context& context) -> std::optional<bool> {
        // An active drag counts as not hovering, so starting one over the element reports the end
        // of the hover.
        const bool hovered = element->is_hovered(context) && !context.active_drag();
        return std::exchange(element->state->reported_hovered, hovered) != hovered ? std::optional(hovered)
                                                                                   : std::nullopt;
    };
    const auto report = [element](bool hovered, Context& context) {
        for (const auto& handler : element->hovers)
            handler(hovered, context);
    };
    const auto check = [change, report](Context& context) {
        if (const auto hovered = change(context))
            report(*hovered, context);
    };
    context.on_mouse_event<MouseMoveEvent>(check);
    context.on_mouse_event<MouseExitEvent>(check);
    // The element may also have moved under a resting pointer, or away from it.
    if (const auto hovered = change(context))
        context.defer([report, hovered](Context& context) { report(*hovered, context); });
}

}  // namespace

// The bubble phase runs backwards: a press is recorded whatever the element's own listeners do with it, and
// they can keep it from moving the focus.
void Behavior::add_pointer_listeners(std::optional<CursorStyle> cursor, Context& context) {
    const SharedBehavior self = shared_from_this();
    if (focus)
        add_focus_on_press(self, context);
    add_button_listeners(mouse_down, hitbox, context);
    add_button_listeners(mouse_up, hitbox, context);
    add_plain_listeners(mouse_move, hitbox, &Hitbox::is_hovered, context);
    add_plain_listeners(pinch, hitbox, &Hitbox::is_hovered, context);
    add_plain_listeners(scroll_wheel, hitbox, &Hitbox::should_handle_scroll, context);
    add_drag_targets(self, context);
    if (state && tracks_presses())
        add_press_tracking(self, context);
    if (drag_source)
        add_drag_source(self, cursor, context);
    if (!hovers.empty())
        add_hover_reports(self, context);
    if (tooltip)
        state->tooltip.paint(hitbox, tooltip, context);
}

// A box that has moved prevents the default, which keeps the boxes around it still. The event itself goes on,
// for those who watch the gesture.
void Behavior::add_scroll_listener(const LayoutStyle& layout, Context& context) {
    const bool scrolls_x = layout.overflow_x == Overflow::Scroll;
    const bool scrolls_y = layout.overflow_y == Overflow::Scroll;
    context.on_mouse_event<ScrollWheelEvent>(
        [=, self = shared_from_this(), line_height = context.line_height()](
            const ScrollWheelEvent& event, DispatchPhase phase, Context& context) {
            // A prevented default means that another listener, such as that of a box further in,
            // has already used this scroll.
            if (phase != Bubble || context.default_prevented() || !self->hitbox.should_handle_scroll(context))
                return;
            Point delta = event.delta.pixel_delta(line_height);
            if (self->restricts_scroll_to_axis) {
                // Only precise deltas are locked to an axis; those of a stepped wheel pass
                // unchanged.
                if (self->state && event.delta.precise())
                    self->state->gesture.lock_axis(delta, event.phase);
            } else if (!scrolls_y && delta.x == 0) {
                // A box that scrolls only sideways follows a plain vertical wheel: (0, -30)
                // becomes (-30, -30), and the vertical part is dropped below.
                delta.x = delta.y;
            }
            // At the end of its range the box does not move, so the default stays allowed and a
            // box around it can scroll instead.
            if (self->scroll->scroll_by({scrolls_x ? delta.x : 0, scrolls_y ? delta.y : 0})) {
                context.prevent_default();
                self->redraw.notify();
            }
        });
}

}  // namespace quorbin
