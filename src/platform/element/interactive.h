#pragma once

#include "platform/element/interactivity.h"

#include <string>

namespace quorbin {

/// Gives listeners, state styles and accessibility properties to a class that has `Interactivity&
/// interactivity()`.
///
/// Whatever must be remembered from one frame to the next needs an `id`: clicks, drags, `on_hover`, tooltips,
/// pressed styles, `focusable`, scrolling without a handle, and hover styles that move something.
class Interactive {
public:
    QUORBIN_BUILDER(id, (ElementId id), self.interactivity().id = id)
    /// Gets the box's bounds in each frame, after its children have been prepainted.
    QUORBIN_BUILDER(on_prepaint, (Handler<Bounds> handler),
                    self.interactivity().on_prepaint(std::move(handler)))

    // Styles that are laid over the box's own while a state lasts: `hover(Style().bg(color))`.
    QUORBIN_BUILDER(hover, (const StyleFields& style),
                    self.interactivity().state_style(StyleState::Hover).refine(style))
    /// While the button that was pressed on the box is held.
    QUORBIN_BUILDER(active, (const StyleFields& style),
                    self.interactivity().state_style(StyleState::Active).refine(style))
    QUORBIN_BUILDER(focus, (const StyleFields& style),
                    self.interactivity().state_style(StyleState::Focus).refine(style))
    QUORBIN_BUILDER(focus_within, (const StyleFields& style),
                    self.interactivity().state_style(StyleState::FocusWithin).refine(style))
    /// Lets descendants follow this box's state: each follows the nearest group of the name.
    QUORBIN_BUILDER(group, (ElementId name), self.interactivity().set_group(name))
    QUORBIN_BUILDER(group_hover, (ElementId group, const StyleFields& style),
                    self.interactivity().state_style(StyleState::GroupHover, group).refine(style))
    QUORBIN_BUILDER(group_active, (ElementId group, const StyleFields& style),
                    self.interactivity().state_style(StyleState::GroupActive, group).refine(style))

    // Focus and keys.
    /// The box stands for `handle`, and a press on it focuses that unless a listener prevents the default.
    QUORBIN_BUILDER(track_focus, (const FocusHandle& handle), self.interactivity().track_focus(handle))
    /// `track_focus` with a handle that is kept under the box's id.
    QUORBIN_BUILDER(focusable, (), self.interactivity().set_focusable())
    /// Makes the box focusable and a stop of the Tab key; lower indexes come first.
    QUORBIN_BUILDER(tab_index, (int index), self.interactivity().set_tab_index(index))
    QUORBIN_BUILDER(tab_stop, (bool is_stop = true), self.interactivity().set_tab_stop(is_stop))
    QUORBIN_BUILDER(key_context, (KeyContext context),
                    self.interactivity().set_key_context(std::move(context)))
    QUORBIN_BUILDER(on_key_down, (Handler<KeyDownEvent> handler),
                    self.interactivity().listen(DispatchPhase::Bubble, std::move(handler)))
    QUORBIN_BUILDER(capture_key_down, (Handler<KeyDownEvent> handler),
                    self.interactivity().listen(DispatchPhase::Capture, std::move(handler)))
    QUORBIN_BUILDER(on_key_up, (Handler<KeyUpEvent> handler),
                    self.interactivity().listen(DispatchPhase::Bubble, std::move(handler)))
    QUORBIN_BUILDER(on_modifiers_changed, (Handler<ModifiersChangedEvent> handler),
                    self.interactivity().listen(std::move(handler)))

    /// `on_action<Confirm>(context.listener(this, &Dialog::confirm))`. The action stops here unless the
    /// handler lets it propagate.
    template <typename A, typename Self>
    Self&& on_action(this Self&& self, Handler<A> handler) {
        self.interactivity().on_action(type_id<A>(), DispatchPhase::Bubble,
                                       for_any_action(std::move(handler)));
        return static_cast<Self&&>(self);
    }
    /// Runs before the descendants' handlers; the action goes on unless the handler stops it.
    template <typename A, typename Self>
    Self&& capture_action(this Self&& self, Handler<A> handler) {
        self.interactivity().on_action(type_id<A>(), DispatchPhase::Capture,
                                       for_any_action(std::move(handler)));
        return static_cast<Self&&>(self);
    }

    // The pointer.
    /// The left button, or Enter or Space while the box has the focus.
    QUORBIN_BUILDER(on_click, (Handler<ClickEvent> handler),
                    self.interactivity().on_click(std::move(handler)))
    /// Any other button.
    QUORBIN_BUILDER(on_aux_click, (Handler<ClickEvent> handler),
                    self.interactivity().on_aux_click(std::move(handler)))
    QUORBIN_BUILDER(on_mouse_down, (MouseButton button, Handler<MouseDownEvent> handler),
                    self.interactivity().listen(PointerScope::Over, button, std::move(handler)))
    QUORBIN_BUILDER(on_any_mouse_down, (Handler<MouseDownEvent> handler),
                    self.interactivity().listen(PointerScope::Over, std::nullopt, std::move(handler)))
    QUORBIN_BUILDER(capture_any_mouse_down, (Handler<MouseDownEvent> handler),
                    self.interactivity().listen(PointerScope::OverFirst, std::nullopt, std::move(handler)))
    /// A press of any button outside the box's bounds, in the capture phase.
    QUORBIN_BUILDER(on_mouse_down_out, (Handler<MouseDownEvent> handler),
                    self.interactivity().listen(PointerScope::Outside, std::nullopt, std::move(handler)))
    QUORBIN_BUILDER(on_mouse_up, (MouseButton button, Handler<MouseUpEvent> handler),
                    self.interactivity().listen(PointerScope::Over, button, std::move(handler)))
    QUORBIN_BUILDER(capture_any_mouse_up, (Handler<MouseUpEvent> handler),
                    self.interactivity().listen(PointerScope::OverFirst, std::nullopt, std::move(handler)))
    /// A release while the box is not hovered, in the capture phase.
    QUORBIN_BUILDER(on_mouse_up_out, (MouseButton button, Handler<MouseUpEvent> handler),
                    self.interactivity().listen(PointerScope::Outside, button, std::move(handler)))
    QUORBIN_BUILDER(on_mouse_move, (Handler<MouseMoveEvent> handler),
                    self.interactivity().listen(std::move(handler)))
    QUORBIN_BUILDER(on_scroll_wheel, (Handler<ScrollWheelEvent> handler),
                    self.interactivity().listen(std::move(handler)))
    QUORBIN_BUILDER(on_pinch, (Handler<PinchEvent> handler), self.interactivity().listen(std::move(handler)))
    /// Gets true when the pointer enters the box and false when it leaves.
    QUORBIN_BUILDER(on_hover, (Handler<bool> handler), self.interactivity().on_hover(std::move(handler)))
    /// Nothing beneath the box is hovered, clicked or scrolled through it.
    QUORBIN_BUILDER(occlude, (), self.interactivity().set_blocking(HitboxBehavior::BlockMouse))
    QUORBIN_BUILDER(block_mouse_except_scroll, (),
                    self.interactivity().set_blocking(HitboxBehavior::BlockMouseExceptScroll))
    /// Shows a view by the pointer once that has rested on the box.
    QUORBIN_BUILDER(tooltip, (TooltipBuilder build), self.interactivity().set_tooltip(std::move(build)))

    // Scrolling: see also `overflow_scroll`.
    QUORBIN_BUILDER(track_scroll, (const ScrollHandle& handle), self.interactivity().track_scroll(handle))
    /// Keeps a vertical wheel from moving a box that only scrolls sideways, and a gesture on its axis.
    QUORBIN_BUILDER(restrict_scroll_to_axis, (), self.interactivity().restrict_scroll_to_axis())

    // Drag and drop. Files from other programs are dragged as `ExternalPaths`.

    /// Lets the user drag `value` from the box. `ghost(value, grip, context)` makes the view that follows the
    /// pointer; `grip` is where in the box the drag began.
    template <typename Self, typename T, typename F>
    Self&& on_drag(this Self&& self, T value, F ghost) {
        auto shared = std::make_shared<const T>(std::move(value));
        self.interactivity().set_drag_source(
            type_id<T>(), shared,
            [shared, ghost = std::move(ghost)](Point grip, Context& context) -> AnyView {
                return ghost(*shared, grip, context);
            });
        return static_cast<Self&&>(self);
    }
    template <typename T, typename Self>
    Self&& on_drag_move(this Self&& self, Handler<DragMoveEvent<T>> handler) {
        self.interactivity().on_drag_move(
            type_id<T>(), [handler = std::move(handler)](const MouseMoveEvent& event, Bounds bounds,
                                                         const void* value, Context& context) {
                handler({event, bounds, *static_cast<const T*>(value)}, context);
            });
        return static_cast<Self&&>(self);
    }
    /// The style while a `T` is dragged over the box.
    template <typename T, typename Self>
    Self&& drag_over(this Self&& self, const StyleFields& style) {
        self.interactivity().state_style(StyleState::DragOver, {}, type_id<T>()).refine(style);
        return static_cast<Self&&>(self);
    }
    /// Only the innermost box under the pointer that takes a `T` gets it.
    template <typename T, typename Self>
    Self&& on_drop(this Self&& self, Handler<T> handler) {
        self.interactivity().on_drop(type_id<T>(), erased(std::move(handler)));
        return static_cast<Self&&>(self);
    }

    // Accessibility. Only a box with a role has a node; other fields are in
    // `interactivity().accessibility()`.
    QUORBIN_BUILDER(role, (std::optional<Role> role), self.interactivity().set_role(role))
    QUORBIN_BUILDER(aria_label, (std::string_view label), self.interactivity().accessibility().label = label)
    QUORBIN_BUILDER(aria_description, (std::string_view text),
                    self.interactivity().accessibility().description = text)
    QUORBIN_BUILDER(aria_placeholder, (std::string_view text),
                    self.interactivity().accessibility().placeholder = text)
    QUORBIN_BUILDER(aria_value, (std::string value),
                    self.interactivity().accessibility().value = std::move(value))
    QUORBIN_BUILDER(aria_disabled, (bool disabled), self.interactivity().accessibility().disabled = disabled)
    QUORBIN_BUILDER(aria_modal, (bool modal), self.interactivity().accessibility().modal = modal)
    QUORBIN_BUILDER(aria_selected, (bool selected), self.interactivity().accessibility().selected = selected)
    QUORBIN_BUILDER(aria_expanded, (bool expanded), self.interactivity().accessibility().expanded = expanded)
    QUORBIN_BUILDER(aria_toggled, (Toggled toggled), self.interactivity().accessibility().toggled = toggled)
    QUORBIN_BUILDER(aria_level, (std::size_t level), self.interactivity().accessibility().level = level)
    QUORBIN_BUILDER(aria_position_in_set, (std::size_t position),
                    self.interactivity().accessibility().position_in_set = position)
    QUORBIN_BUILDER(aria_size_of_set, (std::size_t size),
                    self.interactivity().accessibility().size_of_set = size)
    QUORBIN_BUILDER(aria_numeric_value, (double value),
                    self.interactivity().accessibility().numeric_value = value)
    QUORBIN_BUILDER(aria_min_numeric_value, (double value),
                    self.interactivity().accessibility().min_numeric_value = value)
    QUORBIN_BUILDER(aria_max_numeric_value, (double value),
                    self.interactivity().accessibility().max_numeric_value = value)
    /// Clicking and focusing work without this, through `on_click` and `track_focus`.
    QUORBIN_BUILDER(on_accessibility_action,
                    (AccessibilityAction action, Handler<AccessibilityRequest> handler),
                    self.interactivity().on_accessibility_action(action, std::move(handler)))

private:
    template <typename A>
    static Handler<AnyAction> for_any_action(Handler<A> handler) {
        return [handler = std::move(handler)](const AnyAction& action, Context& context) {
            handler(*action.as<A>(), context);
        };
    }

    template <typename T>
    static Handler<const void*> erased(Handler<T> handler) {
        return [handler = std::move(handler)](const void* value, Context& context) {
            handler(*static_cast<const T*>(value), context);
        };
    }
};

}  // namespace quorbin
