/*
 * Works out which state styles an element shows and registers its listeners. During layout
 * expected_styles gives a mask, with pointer states as last seen, and apply_styles lays that mask
 * over the element's own style. The listeners of watch_styles later compare the applied mask with
 * the current one and ask for a redraw if they differ. Presses and held keys live in
 * InteractionState, so they outlast the Behavior of a single frame.
 */
#include "platform/element/behavior.h"

namespace quorbin {

namespace {

// These states depend on hit testing, so layout must take them from the last mask seen.
bool follows_pointer(StyleState state) {
    return state == StyleState::Hover || state == StyleState::GroupHover || state == StyleState::DragOver;
}

// Accepts null, since a style may have no group and an element without an id has no state.
bool is_pressed(const Behavior* element) {
    return element && element->state && element->state->press;
}

// While a drag is active, both hover states are off and only DragOver answers to the pointer, if
// the dragged type matches.
bool applies(const Behavior::StateStyle& style, const Behavior& element, const Context& context) {
    const ActiveDrag* drag = context.active_drag();
    switch (style.state) {
    case StyleState::FocusWithin: return element.focus && element.focus.contains_focused(context);
    case StyleState::Focus: return element.focus && element.focus.is_focused(context);
    case StyleState::GroupHover: return !drag && style.group && style.group->is_hovered(context);
    case StyleState::Hover: return !drag && element.is_hovered(context);
    case StyleState::DragOver: return drag && drag->type == style.dragged && element.is_hovered(context);
    case StyleState::GroupActive: return is_pressed(style.group.get());
    case StyleState::Active: return is_pressed(&element);
    }
    return false;
}

template <typename Event>
void add_key_listener(const Behavior::KeyListener<Event>& listener, Context& context) {
    context.on_key_event<Event>([listener](const Event& event, DispatchPhase phase, Context& context) {
        if (phase == listener.phase)
            listener.handler(event, context);
    });
}

bool is_activation_key(const Keystroke& keystroke) {
    return (keystroke.key == "enter" || keystroke.key == "space") && !keystroke.modifiers.modified();
}

/// The click comes with the release, and only if the press came here too: Enter that opened a dialog must not
/// go on to click the button that the dialog focused.
void add_keyboard_click(std::shared_ptr<Behavior> element, Context& context) {
    context.on_key_event<KeyDownEvent>(
        [element](const KeyDownEvent& event, DispatchPhase phase, Context& context) {
            // Another key pressed in between cancels the click: Enter down, then A down, then
            // Enter up does nothing. Repeats of a held key leave held_key as it is.
            if (phase == DispatchPhase::Bubble && !event.is_held && !context.default_prevented())
                element->state->held_key = is_activation_key(event.keystroke) ? event.keystroke.key : "";
        });
    context.on_key_event<KeyUpEvent>(
        [element](const KeyUpEvent& event, DispatchPhase phase, Context& context) {
            if (phase != DispatchPhase::Bubble || element->state->held_key != event.keystroke.key)
                return;
            element->state->held_key.clear();
            element->click(ClickEvent::from_keyboard(element->hitbox.bounds), context);
        });
}

}  // namespace

// A group counts even without listeners, because GroupActive styles of other elements read its
// press through is_pressed.
bool Behavior::tracks_presses() const {
    return !clicks.empty() || !aux_clicks.empty() || drag_source || group ||
           std::ranges::any_of(state_styles,
                               [](const StateStyle& style) { return style.state == StyleState::Active; });
}

bool Behavior::needs_id() const {
    return !clicks.empty() || !aux_clicks.empty() || !hovers.empty() || drag_source || tooltip ||
           (focusable && !focus);
}

// A group needs a hitbox because GroupHover asks the group element itself whether it is hovered.
bool Behavior::needs_hitbox() const {
    return needs_id() || blocking != HitboxBehavior::Normal || focus || scroll || group ||
           !state_styles.empty() || !mouse_down.empty() || !mouse_up.empty() || !mouse_move.empty() ||
           !scroll_wheel.empty() || !pinch.empty() || !drag_moves.empty() || !drops.empty();
}

// Bit i stands for state_styles[i], so the list must hold no more entries than the 32 bits of
// StyleMask.
StyleMask Behavior::current_styles(const Context& context) const {
    StyleMask mask;
    for (std::size_t i = 0; i < state_styles.size(); ++i)
        mask[i] = applies(state_styles[i], *this, context);
    return mask;
}

StyleMask Behavior::expected_styles(const Context& context) const {
    StyleMask mask;
    for (std::size_t i = 0; i < state_styles.size(); ++i) {
        const StateStyle& style = state_styles[i];
        // Without a state, pointer styles count as off here. Focus and presses are asked afresh,
        // as they need no hit test.
        mask[i] = follows_pointer(style.state) ? state && state->styles[i] : applies(style, *this, context);
    }
    return mask;
}

void Behavior::apply_styles(StyleMask mask, Style& style) {
    if (std::exchange(applied_styles, mask) == mask)
        return;
    // Each change starts again from the saved own style, so styles that have ended leave nothing
    // behind. Going from the first style alone to the second alone restores the own style, then
    // refines it with the second. Later entries go over earlier ones.
    if (own_style)
        style = *own_style;
    else
        own_style = std::make_unique<Style>(style);
    for (std::size_t i = 0; i < state_styles.size(); ++i) {
        if (mask[i])
            style.refine(state_styles[i].style);
    }
}

void Behavior::watch_styles(Context& context) {
    if (std::ranges::none_of(state_styles, follows_pointer, &StateStyle::state))
        return;
    const auto check = [self = shared_from_this()](Context& context) {
        const StyleMask mask = self->current_styles(context);
        // Stored before the redraw is asked for, so that the next layout finds the new mask in
        // expected_styles.
        if (self->state)
            self->state->styles = mask;
        // Compared with what was drawn, not with the last mask seen: a pointer that moves without
        // changing the styles causes no redraw.
        if (mask != self->applied_styles)
            self->redraw.notify();
    };
    context.on_mouse_event<MouseMoveEvent>(check);
    context.on_mouse_event<MouseExitEvent>(check);
}

void Behavior::add_listeners(const Style& style, Context& context) {
    // Key listeners come before the hitbox check, since actions and keys reach an element that has
    // none.
    add_key_listeners(context);
    if (!hitbox)
        return;
    if (style.box.cursor && !context.active_drag()) {
        context.set_cursor_style(*style.box.cursor, hitbox);
        if (style.box.cursor_with_alt)
            context.set_cursor_style(*style.box.cursor_with_alt, hitbox, true);
    }
    if (scroll)
        add_scroll_listener(style.layout, context);
    add_pointer_listeners(style.box.cursor, context);
}

void Behavior::add_key_listeners(Context& context) {
    // The handlers are moved out of actions, so this may run only once for a Behavior.
    for (ActionListener& listener : actions)
        context.on_action(listener.type, listener.phase, std::move(listener.handler));
    for (const auto& listener : key_down)
        add_key_listener(listener, context);
    for (const auto& listener : key_up)
        add_key_listener(listener, context);
    for (const auto& listener : modifiers_changed)
        add_key_listener(listener, context);

    // Keyboard clicks serve only clicks, never aux_clicks. Clicks make needs_id true, and state
    // must be set by now, as it is used without a check.
    if (clicks.empty())
        return;
    if (focus && focus.is_focused(context))
        add_keyboard_click(shared_from_this(), context);
    else
        state->held_key.clear();
}

void Behavior::click(const ClickEvent& event, Context& context) const {
    for (const auto& handler : event.button == MouseButton::Left ? clicks : aux_clicks)
        handler(event, context);
}

}  // namespace quorbin
