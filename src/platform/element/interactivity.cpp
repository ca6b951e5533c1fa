/*
 * Gathers what a box is told into a `Behavior` made on first use, so a box with nothing but a
 * plain style has none. Setters of a single value replace the earlier one, while listeners are
 * appended and live side by side. Nothing is acted on here: `InteractiveNode` reads the result
 * when it draws the box.
 */
#include "platform/element/interactivity.h"

#include "platform/element/behavior.h"
#include "support/verify.h"

namespace quorbin {

namespace {

// Made on first use; while it is null, `with_accessibility_of` adds no node.
Behavior::Accessible& accessible(Behavior& behavior) {
    if (!behavior.accessible)
        behavior.accessible = std::make_unique<Behavior::Accessible>();
    return *behavior.accessible;
}

}  // namespace

Interactivity::Interactivity() = default;
Interactivity::Interactivity(Interactivity&&) noexcept = default;
Interactivity& Interactivity::operator=(Interactivity&&) noexcept = default;
Interactivity::~Interactivity() = default;

// Shared ownership is required, since group lookups and the accessibility click call
// `shared_from_this`. A move leaves the pointer null, so a setter called on the source afterwards
// starts a new behavior.
Behavior& Interactivity::behavior() {
    if (!behavior_)
        behavior_ = std::make_shared<Behavior>();
    return *behavior_;
}

Style& Interactivity::state_style(StyleState state, ElementId group, TypeId dragged) {
    auto& styles = behavior().state_styles;
    auto place = styles.begin();
    // Keeps the styles sorted by state, equal states in order of arrival. With Focus and Hover
    // stored, a request for GroupHover passes Focus, stops at Hover and is inserted between them.
    for (; place != styles.end() && place->state <= state; ++place) {
        if (place->state == state && place->group_name == group && place->dragged == dragged)
            return place->style;
    }
    // A mask has one bit for each style, so no more may be added than it has bits. Finding an
    // existing style still works when it is full.
    VERIFY(styles.size() < StyleMask().size());
    return styles.insert(place, {state, group, dragged})->style;
}

void Interactivity::set_group(ElementId name) {
    behavior().group = name;
}

AccessibilityNode& Interactivity::accessibility() {
    return accessible(behavior()).node;
}

void Interactivity::set_role(std::optional<Role> role) {
    // Without a role no node is added, though whatever else was set on it is kept; Group merely
    // fills the field.
    accessible(behavior()).has_role = role.has_value();
    accessibility().role = role.value_or(Role::Group);
}

// Actions do not make a node by themselves: without a role they are not registered.
void Interactivity::on_accessibility_action(AccessibilityAction action,
                                            Handler<AccessibilityRequest> handler) {
    accessible(behavior()).actions.emplace_back(action, std::move(handler));
}

void Interactivity::track_focus(const FocusHandle& handle) {
    behavior().focus = handle;
}

void Interactivity::set_focusable() {
    behavior().focusable = true;
}

void Interactivity::set_tab_index(int index) {
    behavior().tab_index = index;
    // Keeps an earlier choice: after `set_tab_stop(false)`, an index of 3 leaves the element no
    // tab stop. With no choice made, it becomes one.
    set_tab_stop(behavior().tab_stop.value_or(true));
}

void Interactivity::set_tab_stop(bool is_stop) {
    behavior().tab_stop = is_stop;
    // Needed even if `is_stop` is false, because `restore` writes the setting to a focus handle,
    // and this makes sure that there is one.
    set_focusable();
}

void Interactivity::set_key_context(KeyContext context) {
    behavior().key_context = std::move(context);
}

void Interactivity::on_action(TypeId action, DispatchPhase phase, Handler<AnyAction> handler) {
    behavior().actions.push_back({action, phase, std::move(handler)});
}

void Interactivity::listen(DispatchPhase phase, Handler<KeyDownEvent> handler) {
    behavior().key_down.push_back({phase, std::move(handler)});
}

void Interactivity::listen(DispatchPhase phase, Handler<KeyUpEvent> handler) {
    behavior().key_up.push_back({phase, std::move(handler)});
}

void Interactivity::listen(Handler<ModifiersChangedEvent> handler) {
    behavior().modifiers_changed.push_back({DispatchPhase::Bubble, std::move(handler)});
}

void Interactivity::listen(PointerScope scope, std::optional<MouseButton> button,
                           Handler<MouseDownEvent> handler) {
    behavior().mouse_down.push_back({scope, button, std::move(handler)});
}

void Interactivity::listen(PointerScope scope, std::optional<MouseButton> button,
                           Handler<MouseUpEvent> handler) {
    behavior().mouse_up.push_back({scope, button, std::move(handler)});
}

void Interactivity::listen(Handler<MouseMoveEvent> handler) {
    behavior().mouse_move.push_back(std::move(handler));
}

void Interactivity::listen(Handler<ScrollWheelEvent> handler) {
    behavior().scroll_wheel.push_back(std::move(handler));
}

void Interactivity::listen(Handler<PinchEvent> handler) {
    behavior().pinch.push_back(std::move(handler));
}

void Interactivity::on_click(Handler<ClickEvent> handler) {
    // An empty handler must not be stored, since a non-empty `clicks` is enough to offer screen
    // readers a click.
    if (handler)
        behavior().clicks.push_back(std::move(handler));
}

void Interactivity::on_aux_click(Handler<ClickEvent> handler) {
    if (handler)
        behavior().aux_clicks.push_back(std::move(handler));
}

void Interactivity::on_hover(Handler<bool> handler) {
    if (handler)
        behavior().hovers.push_back(std::move(handler));
}

void Interactivity::set_blocking(HitboxBehavior blocking) {
    behavior().blocking = blocking;
}

void Interactivity::set_tooltip(TooltipBuilder build) {
    behavior().tooltip = std::move(build);
}

void Interactivity::set_drag_source(TypeId type, std::shared_ptr<const void> value, GhostBuilder ghost) {
    // The shared pointer still destroys the value as the type it was created with; `type` records
    // which that is.
    behavior().drag_source = {type, std::move(value), std::move(ghost)};
}

// `type` tells what the handler's untyped pointer refers to, so the two have to agree.
void Interactivity::on_drag_move(TypeId type, Handler<MouseMoveEvent, Bounds, const void*> handler) {
    behavior().drag_moves.push_back({type, std::move(handler)});
}

void Interactivity::on_drop(TypeId type, Handler<const void*> handler) {
    behavior().drops.push_back({type, std::move(handler)});
}

void Interactivity::track_scroll(const ScrollHandle& handle) {
    // With a handle the box takes the scrolling path of prepaint even if its overflow is not
    // `Scroll`; autoscroll then moves it on neither axis.
    behavior().scroll = handle;
}

void Interactivity::restrict_scroll_to_axis() {
    behavior().restricts_scroll_to_axis = true;
}

void Interactivity::on_prepaint(Handler<Bounds> handler) {
    // Runs after the content has been prepainted, and not at all while the box is not displayed.
    behavior().prepaint_hooks.push_back(std::move(handler));
}

}  // namespace quorbin
