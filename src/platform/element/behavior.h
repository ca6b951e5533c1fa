#pragma once

// The inside of `Interactivity`.

#include "platform/element/interactivity.h"
#include "platform/element/ongoing_scroll.h"
#include "platform/element/tooltip_trigger.h"
#include "platform/window/context.h"

#include <bitset>

namespace quorbin {

/// Which of an element's state styles apply, by index.
using StyleMask = std::bitset<32>;

/// What an element with an id remembers between frames.
struct InteractionState {
    std::optional<MouseDownEvent> press;
    /// Enter or Space, from its press to its release.
    std::string held_key;
    bool reported_hovered = false;
    /// Layout comes before hit testing, so it goes by the states as they were last seen.
    StyleMask styles;
    FocusHandle focus;
    std::optional<ScrollHandle> scroll;
    OngoingScroll gesture;
    TooltipTrigger tooltip;
};

/// The listeners and states of one element in one frame. The frame's listeners keep it alive.
struct Behavior : std::enable_shared_from_this<Behavior> {
    struct StateStyle {
        StyleState state;
        ElementId group_name;
        TypeId dragged = nullptr;
        Style style;
        std::shared_ptr<const Behavior> group;
    };

    template <typename Event>
    struct ButtonListener {
        PointerScope scope;
        std::optional<MouseButton> button;
        Handler<Event> handler;
    };

    template <typename... Args>
    struct TypedListener {
        TypeId type;
        Handler<Args...> handler;
    };

    struct ActionListener {
        TypeId type;
        DispatchPhase phase;
        Handler<AnyAction> handler;
    };

    template <typename Event>
    struct KeyListener {
        DispatchPhase phase;
        Handler<Event> handler;
    };

    struct DragSource {
        TypeId type;
        std::shared_ptr<const void> value;
        GhostBuilder ghost;
    };

    struct Accessible {
        AccessibilityNode node;
        bool has_role = false;
        std::vector<std::pair<AccessibilityAction, Handler<AccessibilityRequest>>> actions;
    };

    bool tracks_presses() const;
    bool needs_id() const;
    bool needs_hitbox() const;
    bool is_hovered(const Context& context) const { return hitbox && hitbox.is_hovered(context); }

    /// The state styles that apply now. Those that follow the pointer are only known from the paint phase on.
    StyleMask current_styles(const Context& context) const;
    /// The same as far as it can be told during layout.
    StyleMask expected_styles(const Context& context) const;
    /// Makes `style` the element's own with the styles of `mask` over it.
    void apply_styles(StyleMask mask, Style& style);

    /// Has the element drawn again when the pointer changes which styles apply.
    void watch_styles(Context& context);
    /// During paint, under the element's text style.
    void add_listeners(const Style& style, Context& context);
    /// `cursor` stays with a drag that begins here.
    void add_pointer_listeners(std::optional<CursorStyle> cursor, Context& context);
    void add_scroll_listener(const LayoutStyle& layout, Context& context);
    void add_key_listeners(Context& context);
    void click(const ClickEvent& event, Context& context) const;

    // What the builder methods gave.

    /// In the order of `StyleState`.
    std::vector<StateStyle> state_styles;
    ElementId group;
    std::unique_ptr<Accessible> accessible;

    FocusHandle focus;
    bool focusable = false;
    std::optional<int> tab_index;
    std::optional<bool> tab_stop;
    KeyContext key_context;
    std::vector<ActionListener> actions;
    std::vector<KeyListener<KeyDownEvent>> key_down;
    std::vector<KeyListener<KeyUpEvent>> key_up;
    std::vector<KeyListener<ModifiersChangedEvent>> modifiers_changed;

    HitboxBehavior blocking = HitboxBehavior::Normal;
    std::vector<ButtonListener<MouseDownEvent>> mouse_down;
    std::vector<ButtonListener<MouseUpEvent>> mouse_up;
    std::vector<Handler<MouseMoveEvent>> mouse_move;
    std::vector<Handler<ScrollWheelEvent>> scroll_wheel;
    std::vector<Handler<PinchEvent>> pinch;
    std::vector<Handler<ClickEvent>> clicks;
    std::vector<Handler<ClickEvent>> aux_clicks;
    std::vector<Handler<bool>> hovers;
    TooltipBuilder tooltip;

    std::optional<DragSource> drag_source;
    std::vector<TypedListener<MouseMoveEvent, Bounds, const void*>> drag_moves;
    std::vector<TypedListener<const void*>> drops;

    std::optional<ScrollHandle> scroll;
    bool restricts_scroll_to_axis = false;
    std::vector<Handler<Bounds>> prepaint_hooks;

    // What the frame has found out.

    /// Null without an id.
    InteractionState* state = nullptr;
    AnyWeakEntity redraw;
    Hitbox hitbox;
    StyleMask applied_styles;
    /// Kept once a state style has been laid over it.
    std::unique_ptr<Style> own_style;
    /// The press that a release has ended, from the capture phase of that release to its bubble phase.
    std::optional<MouseDownEvent> ended_press;
};

}  // namespace quorbin
