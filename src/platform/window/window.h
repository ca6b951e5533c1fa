#pragma once

#include "platform/task/clock.h"
#include "platform/task/task.h"
#include "platform/window/frame.h"
#include "platform/window/host_window.h"

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorbin {

/// What an element inherits from those around it.
struct DrawScope {
    GlobalElementId element_id;
    const TextStyle* text_style = nullptr;
    Point offset;
    NodeIndex node = root_node;
    std::optional<std::size_t> accessible;
    const AnyEntity* redraw_token = nullptr;
};

/// A deferred draw made while a kept drawing was drawn afresh, and where the last frame holds it, so that a
/// copy of that drawing can queue it again, copied in turn.
struct KeptDeferred {
    int priority = 0;
    DrawScope scope;
    TextStyle text_style;
    Frame::Mark prepaint_from, prepaint_to, paint_from, paint_to;
    /// Its hovered hitboxes, which a copy must find hovered still.
    std::vector<HitboxId> hovered;
    /// Cleared once it reaches beyond its stretch of the frame, as a deferred draw of its own does.
    bool repeatable = true;
};

/// A kept deferred draw as the drawing that made it lists it.
struct MadeDeferred {
    std::shared_ptr<KeptDeferred> kept;
    /// How many kept drawings the drawing had drawn inside it before, so that a copy queues its draws and
    /// theirs in the order in which they were made.
    std::size_t after_drawings = 0;
};

struct DeferredDraw {
    /// Empty for a copy of `kept`.
    Element element;
    int priority;
    DrawScope scope;
    TextStyle text_style;
    /// Set for one made or copied inside a kept drawing.
    std::shared_ptr<KeptDeferred> kept;
    /// How a copy numbers the nodes it copies.
    Frame::NodeShift shift;
};

/// An entity that stands for a part of a window: that part is drawn again when it notifies.
struct RedrawToken : Model {};

/// What laying out an element in the tree around a kept drawing read, kept and reached beyond, which belongs
/// to that drawing though it lies before the drawing's stretch of the frame.
struct TakenLayout {
    /// Of the drawing, which the element's parts notify.
    const AnyEntity* redraw_token = nullptr;
    std::vector<EntityRead> reads;
    std::vector<KeyedState*> states;
    std::uint64_t unrepeatable_draws = 0;
};

/// The inside of a `Context`. Only the framework and its test fixture include this.
class Window final : public Context, public HostWindowDelegate {
public:
    explicit Window(WindowId id);
    ~Window();

    static Window& of(Context& context) { return static_cast<Window&>(context); }
    static const Window& of(const Context& context) { return static_cast<const Window&>(context); }

    /// Asks for a frame. Cached views that have not changed are kept.
    void invalidate();
    void entity_notified(EntityId entity);
    void appearance_changed();

    bool handle_event(const HostEvent& event) override;
    void draw_frame() override;
    const Scene& presented_scene() const override { return shown.scene; }
    bool with_input_handler(const std::function<void(const ActiveInput&)>& use) override;
    void bounds_changed() override;
    void activation_changed(bool active) override;
    void close_requested() override;
    void destroyed() override;
    void accessibility_activation_changed() override { refresh(); }
    void handle_accessibility_request(const AccessibilityRequest& request) override;

    const WindowId id;
    std::unique_ptr<HostWindow> host;
    AnyView root;
    bool closed = false;
    float rem_pixels = 16;
    /// Whether frames record their `sightings`.
    bool inspected = false;

    /// The frame on screen, to which input goes.
    Frame shown;
    /// The one being drawn.
    Frame next;
    std::uint64_t frames_begun = 0;
    bool drawing = false;
    /// Whether cached views may be reused in the frame being drawn.
    bool may_reuse = false;
    /// Counts the elements that reach beyond their stretch of the frame, as deferred ones do. A cached view
    /// that has any is drawn afresh.
    std::uint64_t unrepeatable_draws = 0;
    DrawScope scope;
    LayoutTree layout;
    std::vector<DeferredDraw> deferred;
    /// Where a deferred draw made now is kept, for the kept drawing being drawn afresh around it; none
    /// where a copy could not queue it again, and the draw counts as unrepeatable.
    std::vector<MadeDeferred>* keeping_deferred = nullptr;
    HitTest under_mouse;
    /// While an element is laid out for a kept drawing around it, what that drawing takes; its measures,
    /// which run later, are taken with it.
    std::shared_ptr<TakenLayout> taking_layout;
    /// The size of the kept drawing whose content is being laid out as a root of its own; none outside one.
    std::optional<Size> root_size;

    /// Runs `lay_out`, a part of laying out an element for a kept drawing around it, in that drawing's scope,
    /// and adds to `into` what it reads, keeps and reaches beyond, as the frame lists them too.
    void take_layout(const std::shared_ptr<TakenLayout>& into, FunctionRef<void()> lay_out);

private:
    friend class Context;

    struct StateKey {
        GlobalElementId element;
        TypeId type;

        bool operator==(const StateKey&) const = default;
    };

    struct StateKeyHash {
        std::size_t operator()(const StateKey& key) const {
            return key.element.digest() ^ std::hash<TypeId>()(key.type);
        }
    };

    /// The topics of `observers_`.
    struct BoundsChanged;
    struct ActivationChanged;
    struct AppearanceChanged;
    struct FrameDrawn;
    struct FocusLost;
    struct FocusMoved {
        std::vector<FocusId> from;
        std::vector<FocusId> to;
    };

    // window_drawing.cpp
    void draw();
    void draw_elements();
    /// Whether the frame that is due may only repaint what moves in the one on screen.
    bool only_motion_is_due() const;
    /// Repaints what moves in the frame on screen. Returns false, having presented nothing, if that painted
    /// another number of items somewhere.
    bool repaint_motion();
    /// Asks for the next frame of what still moves, or for one when what changes now and then is due.
    void keep_moving();
    void prepaint_deferred(std::vector<DeferredDraw>& done);
    void paint_deferred(DeferredDraw& overlay);
    void release_unused_state();
    void publish_accessibility();

    // window_mouse.cpp
    template <typename Event>
    void dispatch_mouse(const Event& event);
    void dispatch_to_mouse_listeners(TypeId type, const void* event);
    void dispatch_synthetic_scroll(const ScrollWheelEvent& event);
    void dispatch_file_drop(const FileDropEvent& event);
    void track_mouse(const Frame& frame);
    void show_cursor();

    // window_keys.cpp
    void dispatch_key_down(const KeyDownEvent& event);
    void dispatch_to_key_listeners(TypeId type, const void* event);
    bool dispatch_along(NodeIndex target, const AnyAction& action);
    /// Where keys and actions go.
    NodeIndex dispatch_target(const FocusHandle& from) const;

    // window_focus.cpp
    void announce_focus();
    void step_focus(int direction);
    Subscription observe_focus(Handler<> handler, std::function<bool(const FocusMoved&)> applies);

    void request_frame();
    /// Whether the frame on screen read `entity` as it no longer is.
    bool shows_outdated(EntityId entity);
    Subscription add_observer(TypeId topic, Handler<> handler);
    void announce(TypeId topic, const void* payload = nullptr);
    void note_input_device(bool keyboard);
    /// Whether `event` is a press, or what follows one, that waits for a file panel's answer and is dropped.
    bool held_by_panel(const HostEvent& event);
    /// Opens the prompts that wait, once the keys have paused for `prompt_typing_pause`.
    void open_prompts_after_typing();

    bool dirty_ = true;
    /// Whether something asked for the next frame to be drawn whole, not only to repaint what moves.
    bool whole_frame_due_ = true;
    bool refreshing_ = true;
    /// Whether some window is drawing, or delivering the effects of that.
    static inline bool in_frame_ = false;
    /// How many frames in a row were asked for only by what drawing notified.
    std::uint64_t echoes_ = 0;
    AnyEntity redraw_token_;
    /// Read by whatever asks where the focus is while it draws, and notified when the answer may change, so
    /// that a focus move draws again only the views that asked.
    AnyEntity focus_token_;
    std::vector<Handler<>> next_frame_handlers_;
    std::vector<AnyWeakEntity> animating_;
    /// An entity read by the frame on screen, and where in its reads.
    using ReadAt = std::pair<EntityId, std::size_t>;
    /// The reads of the frame on screen by entity, once `reads_indexed_`.
    std::vector<ReadAt> reads_by_entity_;
    bool reads_indexed_ = false;
    /// How many notifications have looked through those reads one by one.
    std::size_t reads_scanned_ = 0;
    std::unordered_map<StateKey, KeyedState, StateKeyHash> states_;
    HitboxId last_hitbox_ = 0;
    std::optional<Bounds> autoscroll_;
    std::uint64_t tooltip_claimed_in_frame_ = 0;
    float client_inset_ = 0;
    std::optional<Size> min_size_;

    Subscribers observers_;
    std::function<bool(Context&)> should_close_;
    std::function<void(Context&)> lost_;

    Point mouse_position_;
    bool mouse_inside_ = false;
    Modifiers modifiers_;
    bool last_input_was_keyboard_ = false;
    /// When the last key that typed came; none after a shortcut.
    std::optional<Instant> last_key_;
    /// A key is being dispatched whose questions open at once.
    bool key_asks_ = false;
    /// Prompts asked for while the user typed, in order.
    std::deque<std::move_only_function<void()>> waiting_prompts_;
    Task<> prompt_timer_ = Task<>::ready();
    /// Asks for a frame when painting in time is due, at `motion_due_`.
    Task<> motion_timer_ = Task<>::ready();
    Instant motion_due_;
    CursorStyle cursor_ = CursorStyle::Arrow;
    std::optional<ActiveDrag> drag_;
    /// A press was dropped while a file panel waited; what follows it until the release goes with it.
    bool press_held_ = false;
    bool propagating_ = true;
    bool default_prevented_ = false;
    EntityId gesture_owner_ = 0;

    WeakFocusHandle focus_;
    /// The focus path that the last frame showed, and the one that listeners have been told of.
    std::vector<FocusId> drawn_focus_;
    std::vector<FocusId> announced_focus_;
    /// The path as views saw it while they rendered.
    std::vector<FocusId> assumed_focus_;
    FocusHandle restore_target_;
};

}  // namespace quorbin
