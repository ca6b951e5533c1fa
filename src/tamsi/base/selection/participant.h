#pragma once

#include "platform/entity/handler.h"
#include "platform/entity/model.h"
#include "platform/input/hitbox.h"
#include "tamsi/base/selection/projection.h"
#include "tamsi/base/selection/touch_selection.h"

#include <functional>
#include <string>
#include <variant>

// A participant is a piece of selectable text that takes part in the one selection of its window.

namespace quorbin::tamsi::base {

class WindowSelectionState;

/// A participant's own name for a place in its content, such as the index of a block.
using TextSelectionContentKey = std::uint64_t;

/// One end of the window's selection.
struct SelectionEndpoint {
    /// Zero if the window has no selectable text.
    EntityId participant = 0;
    /// From the origin of the participant's content, so that the end follows when that scrolls or moves.
    Point local_point;
    std::optional<TextSelectionContentKey> content_key;

    bool operator==(const SelectionEndpoint&) const = default;
};

/// How the selection meets a participant.
enum class SelectionSpan : std::uint8_t { Within, EndsHere, BeginsHere, PassesThrough };

/// What one participant must show.
struct TextSelectionSnapshot {
    /// Whether the pointer still moves the selection.
    bool pressed = false;
    SelectionEndpoint anchor;
    SelectionEndpoint focus;
    /// Those of the anchor and the focus. They differ.
    SelectionEnds window_points;
    SelectionSpan span = SelectionSpan::Within;

    bool operator==(const TextSelectionSnapshot&) const = default;
};

namespace selection_event {
struct Changed {
    std::optional<TextSelectionSnapshot> snapshot;
};
/// Asks a scrollable participant to scroll by so many pixels a tick, or to stop.
struct AutoScroll {
    std::optional<float> speed;
};
/// An empty `Changed` follows.
struct Cleared {};
struct TouchChanged {};
}  // namespace selection_event

using TextSelectionEvent = std::variant<selection_event::Changed, selection_event::AutoScroll,
                                        selection_event::Cleared, selection_event::TouchChanged>;

/// Where a participant is in one frame. All of it is in window coordinates.
struct TextSelectionRegistration {
    std::vector<Bounds> text_rects;
    Hitbox hitbox;
    /// Its origin, moved by `scroll_offset`, is that of the content.
    Bounds bounds;
    Point scroll_offset;
    /// The ends of the selection as they were painted, if there was one.
    std::optional<CaretPair> carets;
    /// Whether it scrolls itself when a drag reaches its edge.
    bool scrollable = false;

    Point content_origin() const { return bounds.origin + scroll_offset; }
};

/// What the window asks of a participant's owner. Any may be empty. None is called while the window's
/// selection or the participant is being updated.
struct ParticipantHooks {
    /// A selection begins in the participant.
    Handler<> focus;
    /// Its selection is dropped.
    std::function<void()> clear;
    /// Its selected text.
    std::function<std::string()> copy;
    /// The key at a point, which counts from the origin of its content.
    std::function<std::optional<TextSelectionContentKey>(Point)> resolve_content_key;
};

/// The entity behind a `TextSelectionHandle`. It emits `TextSelectionEvent`.
struct SelectableTextState : Model {
    explicit SelectableTextState(ParticipantHooks owner) : hooks(std::move(owner)) {}

    bool shows_selection() const { return snapshot || local_selection; }

    ParticipantHooks hooks;
    std::optional<TextSelectionSnapshot> snapshot;
    WeakEntity<WindowSelectionState> window_state;
    std::vector<TextSelectionRun> hit_test_runs;
    bool local_selection = false;
};

struct TouchHandleHitbox {
    SelectionEdge edge;
    Hitbox hitbox;
};

/// A participant, as its owner holds it. In a window without a selection layer it does nothing.
class TextSelectionHandle {
public:
    explicit TextSelectionHandle(ParticipantHooks hooks = {});

    EntityId id() const { return state_.id(); }
    const std::optional<TextSelectionSnapshot>& snapshot() const { return state_->snapshot; }
    Subscription subscribe(std::function<void(const TextSelectionEvent&)> on_event) const;

    /// In the order of the content.
    void set_hit_test_runs(std::vector<TextSelectionRun> runs) const;
    /// To be called in the paint of each frame. A participant that is no longer drawn leaves the selection.
    void register_frame(TextSelectionRegistration registration, Context& context) const;

    /// Says that the owner shows a selection of its own, which copying must include.
    void set_local_selection(bool has_selection) const;
    /// For an owner that has handled a multiple click itself: a drag that follows extends by that unit.
    void hold_multi_click(CaretPair carets, SelectionUnitKind kind) const;

    /// To be called in the prepaint of each table cell.
    void record_table_cell(Bounds cell) const;
    /// The cell in which the selection began, and to which it must keep.
    std::optional<Bounds> table_cell_selection() const;
    void clear_table_cell_selection() const;
    /// The selection's points as they apply to text in the table cell `cell`, or in none.
    std::optional<SelectionEnds> selection_points(std::optional<Bounds> cell) const;

    std::vector<TouchHandleHitbox> prepaint_touch_handles(Context& context) const;
    /// After `register_frame`.
    void paint_touch_handles(const std::vector<TouchHandleHitbox>& hitboxes, Hsla color,
                             Context& context) const;

private:
    Entity<SelectableTextState> state_;
};

}  // namespace quorbin::tamsi::base
