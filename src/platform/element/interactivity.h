#pragma once

#include "platform/element/click_event.h"
#include "platform/element/element.h"
#include "platform/element/scroll_handle.h"
#include "platform/entity/handler.h"
#include "platform/input/action.h"
#include "platform/input/hitbox.h"
#include "platform/input/key_context.h"
#include "platform/layout/style.h"
#include "platform/window/accessibility.h"

#include <functional>

namespace quorbin {

class FocusHandle;
struct Behavior;

/// Which pointer events an element's listener gets.
enum class PointerScope : std::uint8_t {
    /// Those over the element, in the bubble phase.
    Over,
    /// Those over the element, in the capture phase.
    OverFirst,
    /// Those anywhere else, in the capture phase.
    Outside,
};

/// The states in which an element can have another style. Where several hold, a later one wins.
enum class StyleState : std::uint8_t { FocusWithin, Focus, GroupHover, Hover, DragOver, GroupActive, Active };

/// A move of the pointer, anywhere, while a `T` is being dragged.
template <typename T>
struct DragMoveEvent {
    const MouseMoveEvent& event;
    /// Those of the element that listens.
    Bounds bounds;
    const T& value;
};

/// Makes the view that follows the pointer, given where in the element the drag began.
using GhostBuilder = std::function<AnyView(Point grip, Context&)>;
using TooltipBuilder = std::function<AnyView(Context&)>;

/// All that a box has besides its content: id, styles, listeners and what it tells screen readers. The
/// methods of `Interactive` fill it in, and say what each part means.
class Interactivity {
public:
    Interactivity();
    Interactivity(Interactivity&&) noexcept;
    Interactivity& operator=(Interactivity&&) noexcept;
    ~Interactivity();

    ElementId id;
    Style style;

    /// The style for `state`, and for its group or dragged type; added empty if there is none.
    Style& state_style(StyleState state, ElementId group = {}, TypeId dragged = nullptr);
    void set_group(ElementId name);
    AccessibilityNode& accessibility();
    void set_role(std::optional<Role> role);
    void on_accessibility_action(AccessibilityAction action, Handler<AccessibilityRequest> handler);

    void track_focus(const FocusHandle& handle);
    void set_focusable();
    void set_tab_index(int index);
    void set_tab_stop(bool is_stop);
    void set_key_context(KeyContext context);
    void on_action(TypeId action, DispatchPhase phase, Handler<AnyAction> handler);
    void listen(DispatchPhase phase, Handler<KeyDownEvent> handler);
    void listen(DispatchPhase phase, Handler<KeyUpEvent> handler);
    void listen(Handler<ModifiersChangedEvent> handler);

    void listen(PointerScope scope, std::optional<MouseButton> button, Handler<MouseDownEvent> handler);
    void listen(PointerScope scope, std::optional<MouseButton> button, Handler<MouseUpEvent> handler);
    void listen(Handler<MouseMoveEvent> handler);
    void listen(Handler<ScrollWheelEvent> handler);
    void listen(Handler<PinchEvent> handler);
    void on_click(Handler<ClickEvent> handler);
    void on_aux_click(Handler<ClickEvent> handler);
    void on_hover(Handler<bool> handler);
    void set_blocking(HitboxBehavior blocking);
    void set_tooltip(TooltipBuilder build);

    void set_drag_source(TypeId type, std::shared_ptr<const void> value, GhostBuilder ghost);
    void on_drag_move(TypeId type, Handler<MouseMoveEvent, Bounds, const void*> handler);
    void on_drop(TypeId type, Handler<const void*> handler);

    void track_scroll(const ScrollHandle& handle);
    void restrict_scroll_to_axis();
    void on_prepaint(Handler<Bounds> handler);

private:
    friend class InteractiveNode;

    Behavior& behavior();

    /// Null for the many boxes that only have a look.
    std::shared_ptr<Behavior> behavior_;
};

/// An id for the accessibility node of something that has no element id, and so is known only by its place.
AccessibilityId accessibility_id_at(Bounds bounds, Role role, const Context& context);

/// An element whose box is run by an `Interactivity`. A derived class supplies what is inside the box; those
/// calls run under the box's text style and clip.
class InteractiveNode : public ElementNode {
public:
    Interactivity& interactivity() { return interactivity_; }
    /// While the element is drawn, the styles of its present states have been laid over this.
    Style& style() { return interactivity_.style; }

    ElementId element_id() const final { return interactivity_.id; }
    LayoutId request_layout(Context& context) final;
    void prepaint(Bounds bounds, Context& context) final;
    void paint(Bounds bounds, Context& context) override;

protected:
    /// Adds the box's own layout node, with `style()`. By default it is an empty one.
    virtual LayoutId request_content_layout(Context& context);
    /// For a box that scrolls: all there is to show, padding and border included. By default, what layout
    /// found.
    virtual Size content_size(Bounds bounds, Context& context);
    /// For a box that scrolls: the items of its scroll handle.
    virtual std::vector<Bounds> child_bounds(Context&) const { return {}; }
    virtual void prepaint_content(Bounds, Point /*scroll_offset*/, Context&) {}
    virtual void paint_content(Bounds, Context&) {}

    /// `bounds` without padding and border.
    Bounds content_bounds(Bounds bounds, Context& context);
    /// From `content_size` on; null if the box does not scroll.
    const ScrollHandle* scroll_handle() const;
    /// From `prepaint_content` on; null if nothing about the box needs one.
    const Hitbox* hitbox() const;

private:
    void prepaint_scrolled(Bounds bounds, Context& context);

    Interactivity interactivity_;
    LayoutId layout_{};
    bool displayed_ = false;
};

}  // namespace quorbin
