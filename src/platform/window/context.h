#pragma once

#include "platform/element/element.h"
#include "platform/entity/handler.h"
#include "platform/input/action.h"
#include "platform/input/cursor_style.h"
#include "platform/input/events.h"
#include "platform/input/focus.h"
#include "platform/input/hitbox.h"
#include "platform/input/key_context.h"
#include "platform/task/task.h"
#include "platform/text/text_style.h"
#include "platform/window/window_options.h"
#include "support/function_ref.h"

namespace quorbin {

class HostWindow;
class InputHandler;
class Scene;
struct AccessibilityNode;
struct AccessibilityRequest;
struct KeyBinding;
enum class AccessibilityAction : std::uint8_t;
enum class WindowAppearance : std::uint8_t;

/// A value that is being dragged over the window. Files from another program are an `ExternalPaths`.
struct ActiveDrag {
    TypeId type = nullptr;
    std::shared_ptr<const void> value;
    /// Follows the mouse, above everything. May be empty.
    AnyView view;
    /// Where in `view` the mouse holds it.
    Point cursor_offset;
    std::optional<CursorStyle> cursor;
};

/// A window, as render functions, elements and listeners see it. Tasks keep a `WindowHandle` instead.
class Context {
public:
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    /// A callback that runs `f` in an update of `entity`, if that still lives. `f` is a member of `T`, takes
    /// a `T&` first, or has captured it; it may leave out the event, the context or both.
    template <typename T, typename F>
    static auto listener(const T* entity, F f) {
        return Listener<T, F>{weak_from(entity), std::move(f)};
    }
    template <typename T, typename F>
    static auto listener(const Entity<T>& entity, F f) {
        return Listener<T, F>{entity.weak(), std::move(f)};
    }

    // The window

    WindowHandle handle() const { return *this; }
    /// Its title, place and mode, and the other things that the desktop keeps.
    HostWindow& host_window() const;
    const AnyView& root_view() const;
    Size viewport_size() const;
    /// While drawing: the size of the box that the present element's content is laid out in as a root of its
    /// own, that of the cached view drawn afresh around it or else the window's. A view that fills that box
    /// knows its own size from it as it renders, before layout.
    Size root_size() const;
    /// The part of the viewport that lies on a screen; all of it if none does.
    Bounds fully_visible_bounds() const;
    float scale_factor() const;
    bool is_window_active() const;
    WindowAppearance appearance() const;
    /// The least size of the content that the desktop may give the window. One that is smaller grows to it.
    void set_min_size(Size size);
    /// For a window that draws its own frame: how much of its rim is only shadow.
    void set_client_inset(float inset);
    /// That inset, on the sides that are not tiled.
    Edges client_insets() const;
    float rem_size() const;
    void set_rem_size(float pixels);

    /// Closes the window without asking `on_should_close`. Its handle is dead from now on.
    void remove_window();
    /// Asked when the user closes the window. False keeps it open.
    void on_should_close(std::function<bool(Context&)> should_close);
    /// Called in place of `on_should_close` when the window is destroyed from outside the program, by
    /// another program or the window manager. The window closes when `lost` returns, so it keeps what closing
    /// would keep, and asks nothing: there is no window left to ask in.
    void on_lost(std::function<void(Context&)> lost);
    /// The index of the chosen answer; none if the prompt was dismissed.
    Task<std::optional<std::size_t>> prompt(Prompt prompt);

    Subscription observe_bounds(Handler<> handler);
    Subscription observe_activation(Handler<> handler);
    Subscription observe_appearance(Handler<> handler);

    // Frames

    /// Draws the whole window again, cached views included.
    void refresh();
    /// While drawing: notify this later to draw the present element again, sparing other cached views.
    AnyWeakEntity redraw_token() const;
    /// Draws the present element again in the next frame; outside drawing, the whole window.
    void request_animation_frame();
    /// While painting: paints what only time changes, such as a fade, by `paint`, which returns whether it
    /// will look different later, and repaints it in each frame until it does not. While nothing else is due,
    /// such a frame repaints those items alone, in place of the ones they painted before, and lays out and
    /// paints nothing else. `paint` only paints, under the content mask and opacity that it was called under;
    /// a frame in which it paints another number of items is drawn whole.
    void paint_in_motion(std::function<bool(Context&)> paint);
    /// As `paint_in_motion`, for what changes only now and then, such as a caret that blinks: `paint` returns
    /// when the items will look different, if ever, and they are repainted alone then, with no frame drawn in
    /// between. `Scene::hold_place` stands for an item that shows nothing, so that each phase paints as many.
    void paint_in_time(std::function<std::optional<Instant>(Context&)> paint);
    /// Calls `handler` just before the next frame is drawn.
    void on_next_frame(Handler<> handler);
    /// Calls `handler` after each frame of elements, with the effects that drawing it queued, ahead of them.
    /// It comes whether or not the subscriber drew in that frame: a root or view that is kept from the last
    /// frame does not render, so what must follow every frame, such as noticing what is no longer drawn,
    /// belongs here.
    Subscription observe_frames(Handler<> handler);
    /// Calls `handler` when the outermost update ends.
    void defer(Handler<> handler);
    /// How many frames have been begun.
    std::uint64_t frame_number() const;

    // State that outlives a frame. It is dropped after the first frame that does not ask for it, so the
    // listeners of a frame may hold pointers to it.

    /// The id of the innermost element that has one, under those of its ancestors.
    GlobalElementId element_id() const;
    void with_element_id(ElementId id, FunctionRef<void()> body);

    /// The `T` of `id` below the present element, made by `make()` on first use.
    template <typename T, typename Make>
    T& keyed_state(ElementId id, Make&& make) {
        auto& state = state_slot(id, type_id<T>());
        if (!state)
            state = std::shared_ptr<T>(new T(make()));
        return *static_cast<T*>(state.get());
    }
    template <typename T>
    T& keyed_state(ElementId id) {
        return keyed_state<T>(id, [] { return T(); });
    }
    /// The `T` of the present element itself, which must have an id.
    template <typename T>
    T& element_state() {
        return keyed_state<T>({});
    }
    /// An entity as keyed state, made from `args` on first use. The window is drawn again when it notifies.
    template <typename T, typename... Args>
    Entity<T> keyed_entity(ElementId id, Args&&... args) {
        auto& entity =
            keyed_state<Entity<T>>(id, [&] { return make_entity<T>(std::forward<Args>(args)...); });
        (void)*entity;
        return entity;
    }

    // Layout

    LayoutTree& layout_tree();
    LayoutId request_layout(const LayoutStyle& style, std::span<const LayoutId> children = {});
    LayoutId request_measured_layout(const LayoutStyle& style, MeasureFunction measure);
    /// In the window, from the prepaint phase on.
    Bounds layout_bounds(LayoutId id) const;

    const TextStyle& text_style() const;
    float line_height() const { return text_style().line_height_in_pixels(rem_size()); }
    /// An element applies its text style in each of its phases.
    void with_text_style(const TextStyleRefinement& refinement, FunctionRef<void()> body);

    // Prepaint

    Point element_offset() const;
    /// Moves what `body` prepaints by `offset`, as scrolling does.
    void with_element_offset(Point offset, FunctionRef<void()> body);
    void with_absolute_element_offset(Point offset, FunctionRef<void()> body);

    /// What is visible here. An element applies its mask in both prepaint and paint.
    Bounds content_mask() const;
    void with_content_mask(Bounds mask, FunctionRef<void()> body);

    Hitbox insert_hitbox(Bounds bounds, HitboxBehavior behavior = HitboxBehavior::Normal);
    /// Makes the present element stand for `handle`.
    void set_focus_handle(const FocusHandle& handle);
    void set_key_context(KeyContext key_context);

    /// Prepaints and paints `element`, whose layout has been requested, after the rest of the window and
    /// outside every mask, at the element offset `offset`. It lies above lower priorities and above the
    /// deferred element that it is part of.
    void defer_draw(Element element, Point offset, int priority);

    /// Called while rendering a tooltip of another kind: it keeps those of boxes from showing in this frame.
    void claim_tooltip();
    bool is_tooltip_claimed() const;

    /// Asks the list that is prepainting this element to bring `bounds` into view.
    void request_autoscroll(Bounds bounds);
    std::optional<Bounds> take_autoscroll();

    /// Whether a screen reader listens. Build nodes only then.
    bool accessibility_active() const;
    /// Adds `node` (its bounds in device pixels) as the parent of those that `body` adds. Without an id it
    /// gets that of the present element.
    void with_accessibility_node(AccessibilityNode node, FunctionRef<void()> body);
    /// For the node that is being added.
    void on_accessibility_action(AccessibilityAction action, Handler<AccessibilityRequest> handler);

    // Paint. Listeners last for the frame in which they were added.

    Scene& scene();
    void with_opacity(float opacity, FunctionRef<void()> body);
    /// Lets tests find a text on screen. It costs nothing outside them.
    void note_text(std::string_view text, Bounds bounds);

    /// Over `hitbox`, the pointer takes `style`; with `alt` set, only while Alt is held (true) or only while
    /// it is not (false).
    void set_cursor_style(CursorStyle style, const Hitbox& hitbox, std::optional<bool> alt = std::nullopt);

    /// Calls `f(event, phase, context)` for every `Event` of the window, in both phases, wherever it happens.
    template <typename Event, typename F>
    void on_mouse_event(F f) {
        add_mouse_listener(type_id<Event>(), erased<Event>(std::move(f)));
    }
    /// The same, but only while the pointer is over `hitbox`. It knows no place of its own: a drawing that
    /// holds it and its hitbox can be copied to a place where the hitbox is not hovered either.
    template <typename Event, typename F>
    void on_mouse_event_over(const Hitbox& hitbox, F f) {
        add_mouse_listener(type_id<Event>(), erased<Event>(std::move(f)), hitbox.id);
    }
    /// `on_mouse_event` for a listener that holds no place: what it does depends on no bounds that its
    /// element was drawn at, so that a drawing that holds it can be copied to another place.
    template <typename Event, typename F>
    void on_placeless_mouse_event(F f) {
        add_mouse_listener(type_id<Event>(), erased<Event>(std::move(f)), 0, true);
    }
    /// The same for key events while the focus is in the present element.
    template <typename Event, typename F>
    void on_key_event(F f) {
        add_focus_path_listener(type_id<Event>(), erased<Event>(std::move(f)));
    }
    /// Handles actions of `type` from the focus inwards of the present element. In the bubble phase that ends
    /// the dispatch, unless the handler calls `propagate`.
    void on_action(TypeId type, DispatchPhase phase, Handler<AnyAction> handler);
    template <Action A>
    void on_action(Handler<A> handler, DispatchPhase phase = DispatchPhase::Bubble) {
        on_action(type_id<A>(), phase, [handler](const AnyAction& action, Context& context) {
            handler(*action.as<A>(), context);
        });
    }

    /// Sends typing to `entity`, an `InputHandler`, if `focus` has the focus.
    template <typename T>
    void handle_input(const FocusHandle& focus, const Entity<T>& entity, Bounds bounds) {
        set_input_handler(focus, entity.weak(), bounds,
                          [](Model& model) -> InputHandler& { return static_cast<T&>(model); });
    }

    /// The entity that took typing for `focus` in the last frame, and its bounds. Empty if none did.
    std::pair<AnyEntity, Bounds> text_input_of(const FocusHandle& focus) const;

    // Input

    /// No further listener gets the event that is being dispatched.
    void stop_propagation();
    /// Passes an action on although it was handled.
    void propagate();
    /// Keeps an event from having its usual effect, such as a press moving the focus.
    void prevent_default();
    bool default_prevented() const;

    /// Scrolls as a wheel at `event.position` would, when the outermost update ends. The mouse stays put.
    void dispatch_scroll(const ScrollWheelEvent& event);

    /// Takes the touch drag or long press that is being dispatched: its default is prevented, and `owner` is
    /// the `gesture_owner` until it has ended.
    void claim_gesture(EntityId owner);
    /// Zero if nobody has claimed the present gesture.
    EntityId gesture_owner() const;

    Point mouse_position() const;
    Modifiers modifiers() const;
    /// False when the mouse has left the window.
    bool is_window_hovered() const;
    /// Whether to show focus rings.
    bool last_input_was_keyboard() const;

    /// Null if nothing is dragged. A drag ends after the release has been dispatched.
    const ActiveDrag* active_drag() const;
    void start_drag(ActiveDrag drag);
    std::optional<ActiveDrag> take_drag();

    // Focus

    /// Empty if nothing has the focus.
    FocusHandle focused() const;
    void focus(const FocusHandle& handle);
    void blur() { focus({}); }
    /// Moves to the next tab stop of the last frame, going round at the end.
    void focus_next();
    void focus_prev();

    /// These are called after the first frame that shows the change. The focus counts as gone while the
    /// window is not active.
    Subscription on_focus(const FocusHandle& handle, Handler<> handler);
    Subscription on_blur(const FocusHandle& handle, Handler<> handler);
    /// The focused element is no longer drawn, and no other has the focus.
    Subscription on_focus_lost(Handler<> handler);
    /// During `on_focus_lost`: the nearest element around the lost one that is still drawn. May be empty.
    FocusHandle focus_restore_target() const;

    // Actions. `from` stands in for the focused element if it is given.

    /// Dispatches `action` when the outermost update ends, from where the focus is now.
    void dispatch_action(AnyAction action, const FocusHandle& from = {});
    /// Dispatches at once, and returns whether the action was handled. No entity that handles it may be in an
    /// update.
    bool dispatch_action_now(const AnyAction& action, const FocusHandle& from = {});
    /// Whether anything in the last frame, or the application, would get `action`.
    bool is_action_available(const AnyAction& action, const FocusHandle& from = {}) const;
    std::vector<KeyContext> key_context_path(const FocusHandle& from = {}) const;
    /// The bindings that would dispatch `action`, in the order they were added: hints show the last.
    std::vector<KeyBinding> bindings_for_action(const AnyAction& action, const FocusHandle& from = {}) const;

protected:
    Context() = default;
    ~Context() = default;

private:
    using EventListener = Handler<const void*, DispatchPhase>;

    template <typename T, typename F>
    struct Listener {
        WeakEntity<T> entity;
        F f;

        void operator()(Context& context) { call(context); }
        template <typename A>
        void operator()(const A& a, Context& context) {
            call(context, a);
        }
        template <typename A, typename B>
        void operator()(const A& a, const B& b, Context& context) {
            call(context, a, b);
        }

        template <typename... Args>
        void call(Context& context, const Args&... args) {
            entity.update([&](T& self) { (void)detail::call_on_with_some(self, f, context, args...); });
        }
    };

    template <typename Event, typename F>
    static EventListener erased(F f) {
        return [f = std::move(f)](const void* event, DispatchPhase phase, Context& context) mutable {
            detail::call_with_some(f, context, *static_cast<const Event*>(event), phase);
        };
    }

    std::shared_ptr<void>& state_slot(ElementId id, TypeId type);
    void add_mouse_listener(TypeId event, EventListener listener, HitboxId over = 0, bool placeless = false);
    void add_focus_path_listener(TypeId event, EventListener listener);
    void set_input_handler(const FocusHandle& focus, AnyWeakEntity entity, Bounds bounds,
                           InputHandler& (*cast)(Model&));
};

}  // namespace quorbin
