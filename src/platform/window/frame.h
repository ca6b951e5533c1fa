#pragma once

#include "platform/entity/read_tracker.h"
#include "platform/paint/scene.h"
#include "platform/window/accessibility.h"
#include "platform/window/context.h"

#include <optional>
#include <span>
#include <vector>

namespace quorbin {

/// An element of a frame, by its place in `Frame::nodes`. A parent comes before its children.
using NodeIndex = std::uint32_t;
inline constexpr NodeIndex root_node = 0;

struct DispatchNode {
    NodeIndex parent = root_node;
    FocusId focus = 0;
};

/// Something that an element registered.
template <typename T>
struct AtNode {
    NodeIndex node;
    T value;
};

struct EventListener {
    TypeId event;
    Handler<const void*, DispatchPhase> call;
    /// Set for a mouse listener that hears events only while the pointer is over this hitbox.
    HitboxId over = 0;
    /// Of a mouse listener that depends on no bounds that its element was drawn at.
    bool placeless = false;
};

struct ActionListener {
    TypeId action;
    DispatchPhase phase;
    Handler<AnyAction> call;
};

struct CursorRequest {
    CursorStyle style;
    /// Zero for the whole window.
    HitboxId hitbox;
    /// Set, the request holds only while Alt is held (true) or only while it is not (false), so that the
    /// pointer follows Alt without a frame.
    std::optional<bool> alt;
};

struct TextInputTarget {
    FocusId focus;
    AnyWeakEntity entity;
    Bounds bounds;
    InputHandler& (*cast)(Model&);
};

struct KeyedState {
    std::shared_ptr<void> value;
    std::uint64_t used_in_frame = 0;
};

/// Where an element with an id, or a text, was drawn. Only tests ask for these.
struct Sighting {
    ElementId id;
    std::string text;
    Bounds bounds;
};

struct AccessibleElement {
    AccessibilityNode node;
    /// In `Frame::accessible`; none below the window itself.
    std::optional<std::size_t> parent;
    std::vector<std::pair<AccessibilityAction, Handler<AccessibilityRequest>>> handlers;
};

/// Items that an element painted for what only time changes, such as a fade, and how to paint them again.
struct PaintInMotion {
    /// In the frame's scene.
    Range items;
    Bounds content_mask;
    float opacity = 1;
    /// Paints the items as they look now, and returns when they will look different: `Instant{}` for the next
    /// display frame, none for never.
    std::function<std::optional<Instant>(Context&)> paint;
    std::optional<Instant> changes_at;

    bool is_due(Instant at) const { return changes_at && *changes_at <= at; }
};

/// The hitboxes at a point, topmost first.
struct HitTest {
    std::vector<HitboxId> ids;
    /// How many of them are hovered. The rest only take scrolling.
    std::size_t hovered = 0;

    bool is_hovered(HitboxId id) const;
    bool takes_scroll(HitboxId id) const;
};

/// Everything that drawing leaves behind, in lists that only grow. A stretch of drawing is therefore the
/// range between two `Mark`s, which can be undone, or copied into the next frame.
class Frame {
public:
    static constexpr std::size_t list_count = 14;

    struct Mark {
        std::array<std::size_t, list_count> sizes{};
        std::size_t scene_items = 0;

        NodeIndex first_node() const { return static_cast<NodeIndex>(sizes.front()); }
    };

    /// How the nodes of copied stretches are numbered in this frame: each stretch of the last frame's nodes
    /// keeps its order at a new place, and a node outside every stretch stands for `parent`.
    struct NodeShift {
        struct Piece {
            NodeIndex old_first;
            NodeIndex old_end;
            NodeIndex new_first;
        };
        /// In the order of the last frame.
        std::vector<Piece> pieces;
        NodeIndex parent = root_node;

        NodeIndex operator()(NodeIndex node) const;
    };

    /// Where a mark inside a copied stretch lies once the stretch starts at `to` rather than `from`, the
    /// scene's items at `cut` (places in the stretch's frame, in order) left out of the copy.
    static Mark moved(const Mark& mark, const Mark& from, const Mark& to,
                      std::span<const std::size_t> cut = {});

    /// Empties the lists, keeping their memory. The scene is left alone.
    void clear();
    Mark mark() const;
    void roll_back(const Mark& mark);
    /// Appends a stretch of `source`, adding its nodes to `shift` as one more piece first.
    void copy_from(const Frame& source, const Mark& from, const Mark& to, NodeShift& shift);
    /// Whether a stretch holds nothing that keeps where it was drawn out of sight of `copy_moved`, such as a
    /// listener that may know its element's bounds or an animation that paints at them. With `unseen`, the
    /// hitboxes of a drawing that lies where none of them can be hovered, before and after: a mouse listener
    /// that hears only over one of them is never called there.
    bool can_move(const Mark& from, const Mark& to,
                  std::optional<std::span<const Hitbox>> unseen = std::nullopt) const;
    /// As `copy_from`, for a stretch that `can_move`, drawn `offset` logical pixels on, in `mask`: the
    /// scene's items are moved as `Scene::replay_moved` moves them, and those it cut away whole returned.
    [[nodiscard]] std::vector<std::size_t> copy_moved(const Frame& source, const Mark& from, const Mark& to,
                                                      NodeShift& shift, Point offset, Bounds mask);

    std::span<const Hitbox> hitboxes_between(const Mark& from, const Mark& to) const;
    std::span<const EntityRead> reads_between(const Mark& from, const Mark& to) const;

    HitTest hit_test(Point position) const;
    std::optional<NodeIndex> node_of(FocusId focus) const;
    /// From the root down to `node`.
    std::vector<NodeIndex> path_to(NodeIndex node) const;
    /// The focus handles from the root down to `focus`; none if it is not in this frame.
    std::vector<FocusId> focus_path(FocusId focus) const;

    Scene scene;
    std::vector<DispatchNode> nodes;
    std::vector<Hitbox> hitboxes;
    std::vector<AtNode<WeakFocusHandle>> focusables;
    std::vector<AtNode<KeyContext>> key_contexts;
    std::vector<AtNode<EventListener>> key_listeners;
    std::vector<AtNode<ActionListener>> action_listeners;
    std::vector<AtNode<AccessibleElement>> accessible;
    std::vector<EventListener> mouse_listeners;
    std::vector<CursorRequest> cursors;
    std::vector<TextInputTarget> text_inputs;
    std::vector<KeyedState*> states;
    std::vector<EntityRead> reads;
    std::vector<Sighting> sightings;
    std::vector<PaintInMotion> in_motion;
    /// The cached views and memos that this frame drew again rather than copied, by their own ids; kept only
    /// while the window is inspected, for tests.
    std::vector<ElementId> drawn_afresh;

private:
    /// `copy_from` but for the scene.
    void copy_lists(const Frame& source, const Mark& from, const Mark& to, NodeShift& shift);

    /// Calls `visit(&Frame::list, index)` for each list.
    template <typename Visit>
    static void for_each_list(Visit visit);

    template <typename T>
    std::span<const T> between(std::vector<T> Frame::* list, const Mark& from, const Mark& to) const;
};

}  // namespace quorbin
