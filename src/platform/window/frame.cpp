/*
 * Records and rewinds stretches of drawing, carries them from one frame to another, and answers
 * which hitboxes and focus nodes input belongs to. Marks hold one size per list, and
 * `for_each_list` fixes which slot belongs to which list, so marking, rolling back, copying and
 * slicing all agree. Copying renumbers node indices through a `NodeShift` that the caller passes
 * from stretch to stretch. A stretch to be drawn elsewhere is first checked with `can_move`, then
 * goes through `copy_moved`, which shifts its bounds as well.
 */
#include "platform/window/frame.h"

#include <algorithm>
#include <cmath>

namespace quorbin {

bool HitTest::is_hovered(HitboxId id) const {
    // An id that is absent gives the index `ids.size()`, which is never below `hovered`, so it
    // counts as not hovered.
    return static_cast<std::size_t>(std::ranges::find(ids, id) - ids.begin()) < hovered;
}

bool HitTest::takes_scroll(HitboxId id) const {
    return std::ranges::find(ids, id) != ids.end();
}

template <typename Visit>
void Frame::for_each_list(Visit visit) {
    auto visit_all = [&](auto... lists) {
        static_assert(sizeof...(lists) == list_count);
        std::size_t index = 0;
        (visit(lists, index++), ...);
    };
    // The order sets the slots of `Mark::sizes`. `nodes` must stay first, since `Mark::first_node`
    // reads the front slot.
    visit_all(&Frame::nodes, &Frame::hitboxes, &Frame::focusables, &Frame::key_contexts,
              &Frame::key_listeners, &Frame::action_listeners, &Frame::accessible, &Frame::mouse_listeners,
              &Frame::cursors, &Frame::text_inputs, &Frame::states, &Frame::reads, &Frame::sightings,
              &Frame::in_motion);
}

void Frame::clear() {
    // An empty mark has size zero for every list. `drawn_afresh` is not among the visited lists,
    // so it is cleared separately.
    roll_back({});
    drawn_afresh.clear();
    // The root must exist at index 0 before anything else is added: parents default to it and
    // `path_to` stops at it.
    nodes.emplace_back();
}

Frame::Mark Frame::mark() const {
    Mark mark{.scene_items = scene.size()};
    for_each_list([&](auto list, std::size_t index) { mark.sizes[index] = (this->*list).size(); });
    return mark;
}

void Frame::roll_back(const Mark& mark) {
    for_each_list([&](auto list, std::size_t index) {
        auto& items = this->*list;
        // Needs a mark no longer than the present lists. The mark's `scene_items` is not used, so
        // the scene keeps its items.
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(mark.sizes[index]), items.end());
    });
}

NodeIndex Frame::NodeShift::operator()(NodeIndex node) const {
    // Finds the last piece that starts at or before `node`, which needs pieces in ascending order.
    // With a piece {10, 15, 40}, node 12 becomes 42, while node 15 lies past the end and becomes
    // `parent`.
    auto piece = std::ranges::upper_bound(pieces, node, {}, &Piece::old_first);
    if (piece == pieces.begin() || node >= (--piece)->old_end)
        return parent;
    return node - piece->old_first + piece->new_first;
}

Frame::Mark Frame::moved(const Mark& mark, const Mark& from, const Mark& to,
                         std::span<const std::size_t> cut) {
    Mark result;
    for (std::size_t index = 0; index < list_count; ++index)
        result.sizes[index] = mark.sizes[index] - from.sizes[index] + to.sizes[index];
    // Counts the cut items before the mark; one exactly at the mark is not counted. With `cut` {4,
    // 9}, a mark at 9, `from` at 2 and `to` at 20, the result is 9 - 2 + 20 - 1 = 26.
    const auto left_out = std::ranges::lower_bound(cut, mark.scene_items) - cut.begin();
    result.scene_items =
        mark.scene_items - from.scene_items + to.scene_items - static_cast<std::size_t>(left_out);
    return result;
}

void Frame::copy_from(const Frame& source, const Mark& from, const Mark& to, NodeShift& shift) {
    // Must precede the replay, because it takes the scene's present size as the place where the
    // copied items will start.
    copy_lists(source, from, to, shift);
    scene.replay(source.scene, {from.scene_items, to.scene_items});
}

void Frame::copy_lists(const Frame& source, const Mark& from, const Mark& to, NodeShift& shift) {
    // Added before any node is copied, while `nodes.size()` is still the index that the first copy
    // will get.
    shift.pieces.push_back({from.first_node(), to.first_node(), static_cast<NodeIndex>(nodes.size())});
    const std::size_t first_item = scene.size();
    for_each_list([&](auto list, std::size_t index) {
        for (std::size_t at = from.sizes[index]; at < to.sizes[index]; ++at) {
            auto& copy = (this->*list).emplace_back((source.*list)[at]);
            if constexpr (std::same_as<std::remove_cvref_t<decltype(copy)>, PaintInMotion>)
                copy.items = {copy.items.start - from.scene_items + first_item,
                              copy.items.end - from.scene_items + first_item};
            else if constexpr (requires { copy.node = NodeIndex(); })
                copy.node = shift(copy.node);
            else if constexpr (requires { copy.parent = NodeIndex(); })
                copy.parent = shift(copy.parent);
        }
    });
}

bool Frame::can_move(const Mark& from, const Mark& to, std::optional<std::span<const Hitbox>> unseen) const {
    // Key and action listeners and paints in motion rule out a move whatever `unseen` holds; only
    // mouse listeners can be excused.
    if (!between(&Frame::key_listeners, from, to).empty() ||
        !between(&Frame::action_listeners, from, to).empty() || !between(&Frame::in_motion, from, to).empty())
        return false;
    return std::ranges::all_of(
        between(&Frame::mouse_listeners, from, to), [&](const EventListener& listener) {
            return listener.placeless ||
                   (unseen && listener.over != 0 && std::ranges::any_of(*unseen, [&](const Hitbox& hitbox) {
                        return hitbox.id == listener.over;
                    }));
        });
}

std::vector<std::size_t> Frame::copy_moved(const Frame& source, const Mark& from, const Mark& to,
                                           NodeShift& shift, Point offset, Bounds mask) {
    // These sizes are taken before the copy, so that the loops below shift only the new entries
    // and not those already in this frame.
    const std::size_t first_hitbox = hitboxes.size();
    const std::size_t first_accessible = accessible.size();
    const std::size_t first_input = text_inputs.size();
    const std::size_t first_sighting = sightings.size();
    copy_lists(source, from, to, shift);
    const auto move = [&](Bounds& bounds) { bounds.origin = bounds.origin + offset; };
    for (std::size_t index = first_hitbox; index < hitboxes.size(); ++index) {
        Hitbox& hitbox = hitboxes[index];
        move(hitbox.bounds);
        move(hitbox.content_mask);
        // `mask` applies at the new place, so the clip comes after the shift.
        hitbox.content_mask = hitbox.content_mask.intersect(mask);
    }
    for (std::size_t index = first_accessible; index < accessible.size(); ++index)
        move(accessible[index].value.node.bounds);
    for (std::size_t index = first_input; index < text_inputs.size(); ++index)
        move(text_inputs[index].bounds);
    for (std::size_t index = first_sighting; index < sightings.size(); ++index)
        move(sightings[index].bounds);
    // The scene's items are moved in device pixels, to which the stretch's drawing was snapped.
    const float scale = scene.scale_factor();
    // Rounds to whole device pixels: an offset of 3 at scale 1.5 is 4.5, which becomes 5. The
    // bounds above keep the unrounded offset.
    return scene.replay_moved(source.scene, {from.scene_items, to.scene_items},
                              static_cast<int>(std::lround(offset.x * scale)),
                              static_cast<int>(std::lround(offset.y * scale)));
}

template <typename T>
std::span<const T> Frame::between(std::vector<T> Frame::* list, const Mark& from, const Mark& to) const {
    std::span<const T> items;
    for_each_list([&](auto candidate, std::size_t index) {
        // Picks the list by its type alone, so each list needs an element type of its own; with
        // two alike, the later one would win.
        if constexpr (std::same_as<decltype(candidate), decltype(list)>)
            items = std::span(this->*list).subspan(from.sizes[index], to.sizes[index] - from.sizes[index]);
    });
    return items;
}

std::span<const Hitbox> Frame::hitboxes_between(const Mark& from, const Mark& to) const {
    return between(&Frame::hitboxes, from, to);
}

std::span<const EntityRead> Frame::reads_between(const Mark& from, const Mark& to) const {
    return between(&Frame::reads, from, to);
}

HitTest Frame::hit_test(Point position) const {
    HitTest test;
    bool hover_blocked = false;
    // Goes backwards because hitboxes added later lie on top.
    for (auto hitbox = hitboxes.rbegin(); hitbox != hitboxes.rend(); ++hitbox) {
        if (!hitbox->bounds.contains(position) || !hitbox->content_mask.contains(position))
            continue;
        test.ids.push_back(hitbox->id);
        // Counted before this hitbox's own blocking takes effect, so a blocker is itself hovered.
        // With a plain hitbox over a `BlockMouseExceptScroll` one over another plain one, `ids`
        // has three entries and `hovered` is 2.
        if (!hover_blocked)
            test.hovered = test.ids.size();
        if (hitbox->behavior == HitboxBehavior::BlockMouse)
            break;
        hover_blocked |= hitbox->behavior == HitboxBehavior::BlockMouseExceptScroll;
    }
    return test;
}

std::optional<NodeIndex> Frame::node_of(FocusId focus) const {
    // Where two elements track one handle, the inner one has more listeners around it.
    for (auto entry = focusables.rbegin(); focus != 0 && entry != focusables.rend(); ++entry) {
        if (nodes[entry->node].focus == focus)
            return entry->node;
    }
    return std::nullopt;
}

std::vector<NodeIndex> Frame::path_to(NodeIndex node) const {
    std::vector<NodeIndex> path{node};
    // Ends because a parent always has a lower index than its child. For the root itself the path
    // is just the root.
    while (path.back() != root_node)
        path.push_back(nodes[path.back()].parent);
    std::ranges::reverse(path);
    return path;
}

std::vector<FocusId> Frame::focus_path(FocusId focus) const {
    std::vector<FocusId> path;
    // A focus that is not found falls back to the root alone, which adds nothing while its own
    // focus is 0, as `clear` leaves it.
    for (NodeIndex node : path_to(node_of(focus).value_or(root_node))) {
        if (nodes[node].focus != 0)
            path.push_back(nodes[node].focus);
    }
    return path;
}

}  // namespace quorbin
