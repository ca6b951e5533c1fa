/*
 * Draws a handle and tracks the mouse over it. build() looks up the handle's state, prepaint()
 * adds the hitbox and paint() registers a tracker that uses both, so they have to run in that
 * order. The tracker writes each new state back and asks for a redraw, and the next build() draws
 * from it.
 */
#include "tamsi/base/controls/resizable/resize_handle.h"

#include "platform/ui.h"
#include "tamsi/base/theme.h"

namespace quorbin::tamsi::base {
namespace {

using enum ResizeHandleState;

constexpr float line_width = 1;
constexpr float grip_margin = 4;

Style strip_style(Axis axis, HandlePlacement placement) {
    // The side that touches an edge gets no margin. Placed at neither edge, the strip is 4 + 1 + 4
    // = 9 thick and starts at -4, so that its line begins at 0; at either edge it is 5 thick.
    const float before = placement == HandlePlacement::AtStart ? 0 : grip_margin;
    const float after = placement == HandlePlacement::AtEnd ? 0 : grip_margin;
    const float thickness = before + line_width + after;
    const bool at_end = placement == HandlePlacement::AtEnd;
    Style style = Style().absolute().shrink(0);
    if (axis == Axis::Horizontal) {
        style.cursor(CursorStyle::ResizeColumn).top(0_px).h_full().w(thickness).pl(before).pr(after);
        return at_end ? style.right(0_px) : style.left(-before);
    }
    style.cursor(CursorStyle::ResizeRow).left(0_px).w_full().h(thickness).pt(before).pb(after);
    return at_end ? style.bottom(0_px) : style.top(-before);
}

Element plain_line(const ResizeHandleContext& handle) {
    const Theme& theme = Theme::global();
    return div().size_full().bg(handle.is_active()
                                    ? theme.resize_handle_active_color.value_or(theme.tokens.colors.ring)
                                    : theme.resize_handle_color.value_or(theme.tokens.colors.border));
}

/// Follows the mouse for one handle of one frame.
struct HandleTracker {
    void operator()(const MouseDownEvent& event, DispatchPhase phase, Context& context) const {
        if (event.button != MouseButton::Left || !hitbox.is_hovered(context))
            return;
        if (phase == DispatchPhase::Capture)
            context.prevent_default();  // The focus stays where it is.
        else
            become(Pressed);
    }

    // The capture phase comes first: a move without a pressed button gives up the drag there, and
    // the bubble phase then settles on Hovered or Idle.
    void operator()(const MouseMoveEvent& event, DispatchPhase phase, Context& context) const {
        if (phase == DispatchPhase::Bubble)
            become(is_held() ? Dragging : at_rest(context));
        else if (!event.dragging())
            abandon(context);
    }

    // Does not wait for the bubble phase, which another listener may prevent; a second call finds
    // the handle no longer held.
    void operator()(const MouseUpEvent&, DispatchPhase, Context& context) const {
        if (is_held())
            become(at_rest(context));
    }

    void operator()(const MouseExitEvent&, DispatchPhase, Context& context) const {
        // Has to come before become(Idle), after which the handle would no longer count as held
        // and the drag would stay active.
        abandon(context);
        become(Idle);
    }

    /// The release happened where this window did not see it.
    void abandon(Context& context) const {
        if (!is_held())
            return;
        become(Idle);
        // A panel group that is still resizing finds no active drag when it is next drawn, and
        // ends the resize.
        context.take_drag();
    }

    void become(ResizeHandleState next) const {
        // Without the comparison, each mouse move would ask for a redraw.
        if (std::exchange(state, next) != next)
            redraw.notify();
    }

    bool is_held() const { return state == Pressed || state == Dragging; }
    ResizeHandleState at_rest(const Context& context) const {
        return hitbox.is_hovered(context) ? Hovered : Idle;
    }

    // Refers to the element state that build() looked up, so a const tracker can still change it.
    ResizeHandleState& state;
    Hitbox hitbox;
    AnyWeakEntity redraw;
};

}  // namespace

Element ResizeHandle::build(Context& context) {
    state_ = &context.element_state<ResizeHandleState>();
    const ResizeHandleContext handle{axis_, placement_, *state_};
    Element content = appearance_ ? appearance_(handle, context) : Element();

    Div strip = div().id("strip").occlude().group("handle").refine_style(strip_style(axis_, placement_));
    // Without a handler no drag starts, but hovering and pressing still change the look.
    if (on_drag_) {
        strip.on_drag(id_, [on_drag = on_drag_](ElementId, Point, Context& context) {
            on_drag(context);
            return make_entity<DragPanel>();
        });
    }
    return std::move(strip).child(content ? std::move(content) : plain_line(handle));
}

void ResizeHandle::prepaint(Bounds bounds, Context& context) {
    ElementWrapper::prepaint(bounds, context);
    hitbox_ = context.insert_hitbox(bounds);
}

void ResizeHandle::paint(Bounds bounds, Context& context) {
    ElementWrapper::paint(bounds, context);
    // The tracker is copied into each registration, and its overloads pick the reaction to the
    // event.
    const HandleTracker tracker{*state_, hitbox_, context.redraw_token()};
    context.on_mouse_event<MouseDownEvent>(tracker);
    context.on_mouse_event<MouseMoveEvent>(tracker);
    context.on_mouse_event<MouseUpEvent>(tracker);
    context.on_mouse_event<MouseExitEvent>(tracker);
}

}  // namespace quorbin::tamsi::base
