#pragma once

#include "tamsi/base/scroll/auto_scroll.h"
#include "tamsi/base/selection/participant.h"
#include "tamsi/base/selection/text_selection.h"

#include <map>
#include <set>

// Behind `TextSelection` and `TextSelectionHandle`, which are what the rest of the program uses.

namespace quorbin::tamsi::base {

/// The selection of one window, and the participants that were drawn in it. It notifies when the touch
/// selection changes.
class WindowSelectionState : public Model {
public:
    explicit WindowSelectionState(Context& context);

    /// Empty if the window has none.
    static Entity<WindowSelectionState> existing(const Context& context);
    static Entity<WindowSelectionState> acquire(Context& context);

    /// Updates `state`, if it lives, and then calls the participants' hooks that the change has made due.
    static void change(const WeakEntity<WindowSelectionState>& state,
                       FunctionRef<void(WindowSelectionState&)> body);

    // The selection
    void clear_state();
    void activate_scope(TextSelectionScopeId scope);
    std::string selected_text() const;
    void record_table_cell(EntityId participant, Bounds cell);
    std::optional<Bounds> table_cell_selection(EntityId participant) const;
    void clear_table_cell_selection(EntityId participant);

    // Frames
    void begin_frame();
    /// `marker` lives for as long as the participant is drawn, if only from a cache.
    void register_participant(const Entity<SelectableTextState>& participant,
                              TextSelectionRegistration registration, TextSelectionScopeId scope,
                              std::weak_ptr<const void> marker);

    // The pointer
    bool is_pressed() const { return pressed_; }
    bool is_selectable_at(Point position, const Context& context) const;
    /// Drops the selection, before anything else hears of a press. With `extend`, its anchor is kept in mind.
    void prepare_for_mouse_down(bool extend);
    /// A press that nothing else has taken.
    void press(Point position, int click_count, bool extend, Context& context);
    /// Selects the word or line at `position`. False if there is none.
    bool select_at(Point position, SelectionUnitKind kind, Context& context);
    void hold_multi_click(EntityId participant, CaretPair carets, SelectionUnitKind kind);
    /// Moves the focus, or the handle that is dragged, while the pointer is down.
    void drag_to(Point position, Context& context);
    /// The content has moved under a pointer that is down.
    void follow_mouse(Context& context);
    void end();

    // Touch
    std::optional<TouchSelectionSnapshot> touch_selection() const;
    std::vector<TouchHandle> touch_handles_of(EntityId participant) const;
    void set_handle_rects(EntityId participant, std::vector<Bounds> rects);
    void register_touch_ui(Bounds bounds) { touch_.ui_rects.push_back(bounds); }
    /// Whether `position` is on a handle or the edit menu.
    bool keeps_selection_at(Point position) const;
    bool is_dragging_edge() const { return touch_.edge_drag.has_value(); }
    void begin_edge_drag(SelectionEdge edge, Point position);
    void drag_long_press(Point position, Context& context);
    /// Ends the gesture, and shows handles and the menu if it has selected something.
    void end_touch();
    /// Does nothing unless handles are shown and at rest.
    void set_menu_shown(bool shown);
    void select_all();

private:
    struct Participant {
        WeakEntity<SelectableTextState> state;
        TextSelectionRegistration registration;
        TextSelectionScopeId scope;
        std::weak_ptr<const void> marker;
        /// Its place in the order of painting.
        std::uint64_t order = 0;
        std::vector<Bounds> handle_rects;
    };

    struct Endpoint : SelectionEndpoint {
        /// Whether the pointer was on the participant, and on its text.
        bool direct_hit = false;
        bool on_text = false;
    };

    /// A word or line. Its ends lie halfway up their carets, where no rounding moves them to another row.
    struct SelectionUnit {
        Endpoint start;
        Endpoint end;
        SelectionUnitKind kind = SelectionUnitKind::Word;
        float start_height = 0;
        float end_height = 0;
    };

    struct TableCell {
        SelectionEndpoint anchor;
        Bounds bounds;
    };

    struct Touch {
        bool active = false;
        bool menu_shown = false;
        /// Handles have moved in this frame.
        bool dirty = false;
        std::optional<EdgeDrag> edge_drag;
        /// Stands in during a drag while no participant paints the selection.
        std::optional<TouchSelectionSnapshot> cached;
        std::vector<Bounds> ui_rects;
        std::vector<Bounds> previous_ui_rects;
    };

    struct PaintOrder {
        /// Those that have registered in this frame.
        std::vector<EntityId> drawn;
        std::uint64_t last_key = 0;
        /// Whether a participant is new or has changed places.
        bool dirty = false;
        bool retried = false;
    };

    /// Where wheel events are aimed while a drag rests at an edge.
    struct EdgeScroll {
        Point target;
        std::optional<Point> last_content_origin;
        int stalled_ticks = 0;
    };

    /// Null unless it is registered and alive.
    const Participant* find(EntityId id) const;
    /// The live ones of the active scope, in the order of painting.
    std::vector<const Participant*> active_participants() const;
    const Participant* anchor_participant() const;
    std::optional<Point> resolve(const std::optional<Endpoint>& endpoint) const;
    std::optional<SelectionEnds> window_points() const;
    std::optional<TextSelectionSnapshot> participant_snapshot(EntityId id) const;
    bool store_snapshot(EntityId id);
    void publish_snapshots();
    void clear_participant(const Participant& participant);
    void focus_participant(const Endpoint& endpoint, Context& context) const;
    static void resolve_content_keys(const Entity<WindowSelectionState>& state);

    void end_frame(Context& context);
    void remove_stale_participants();
    bool finish_registrations();

    static Endpoint endpoint_in(const Participant& participant, Point position);
    /// Without a context, nothing that covers a participant hides it.
    Endpoint endpoint(Point position, const Context* context) const;
    std::optional<CaretPair> unit_carets_at(const Endpoint& endpoint, Point position, SelectionUnitKind kind,
                                            bool must_hit_character) const;
    std::optional<SelectionUnit> unit_of(EntityId participant, CaretPair carets,
                                         SelectionUnitKind kind) const;
    void begin_in_window(Point position, bool extend, Context& context);
    void extend_unit(const SelectionUnit& unit, Endpoint target, Point position);
    void update_in_window(Point position, Context& context);

    void update_auto_scroll(Point position);
    std::optional<Bounds> scroll_zone(const Participant& anchor) const;
    void scroll_tick(float speed);
    void stop_anchor_auto_scroll();

    std::vector<const Participant*> participants_with_carets() const;
    void update_edge_drag(Point position, Context& context);
    bool selects_text() const;
    void reset_touch();
    void touch_changed();

    WindowHandle window_;
    std::map<EntityId, Participant> participants_;
    TextSelectionScopeId active_scope_;
    PaintOrder paint_order_;
    /// Those whose snapshot changed as they registered.
    std::set<EntityId> owed_notifications_;
    std::vector<std::function<void()>> due_clear_hooks_;

    std::optional<Endpoint> anchor_;
    std::optional<Endpoint> focus_;
    /// Between the two phases of a press with Shift.
    std::optional<Endpoint> saved_anchor_;
    std::optional<SelectionUnit> held_unit_;
    bool pressed_ = false;
    /// Whether the selection has reached any text.
    bool extended_ = false;
    bool anchor_scrolled_ = false;
    std::optional<TableCell> table_cell_;
    bool select_all_active_ = false;

    Touch touch_;
    AutoScroll auto_scroll_;
    EdgeScroll edge_scroll_;
};

/// That of the innermost `text_selection_scope` that is being drawn.
TextSelectionScopeId current_text_selection_scope();

}  // namespace quorbin::tamsi::base
