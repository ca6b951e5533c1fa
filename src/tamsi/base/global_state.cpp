/*
 * Tracks open popovers and the latest touch in one global object, and limits text selections to
 * table cells. A popover counts as open while its token is held: the list has only weak pointers,
 * in order of opening, so dropping the token is enough to close it here.
 */
#include "tamsi/base/global_state.h"

#include "platform/entity/global.h"

#include <algorithm>

namespace quorbin::tamsi::base {
namespace {

constexpr auto touch_press_window = std::chrono::seconds(1);

bool is_open(const std::weak_ptr<const void>& popover) {
    return !popover.expired();
}

}  // namespace

GlobalState& GlobalState::get() {
    return global_mut<GlobalState>();
}

void GlobalState::note_touch() {
    get().last_touch_ = now();
}

bool GlobalState::is_touch_press() {
    // False before the first touch, and again once a full second has passed.
    return get().last_touch_ && now() - *get().last_touch_ < touch_press_window;
}

DeferredPopover GlobalState::register_deferred_popover() {
    auto& popovers = get().deferred_popovers_;
    // Expired entries are dropped only here, so the readers have to skip them.
    std::erase_if(popovers, std::not_fn(is_open));
    DeferredPopover popover = std::make_shared<char>();
    popovers.push_back(popover);
    return popover;
}

bool GlobalState::has_deferred_popover_after(const DeferredPopover& popover) {
    const auto& popovers = get().deferred_popovers_;
    auto own = std::ranges::find(popovers, popover, [](const auto& entry) { return entry.lock(); });
    // With A and B open in that order, the answer is true for A and false for B. A null `popover`
    // would match an expired entry, hence the first test.
    return popover && own != popovers.end() && std::any_of(std::next(own), popovers.end(), is_open);
}

bool GlobalState::is_in_deferred_context() {
    return std::ranges::any_of(get().deferred_popovers_, is_open);
}

std::optional<SelectionEnds> confine_to_cell(std::optional<CellAnchor> anchor, std::optional<Bounds> cell,
                                             SelectionEnds selection) {
    // A selection that starts elsewhere is not the anchor's, and passes unchanged.
    if (!anchor || anchor->start != selection.start)
        return selection;
    // Also catches a missing `cell`, so it can be dereferenced below.
    if (cell != anchor->cell)
        return std::nullopt;
    // In a cell from x 100 to 200, an end at 250 becomes 200.
    selection.end.x = std::clamp(selection.end.x, cell->left(), cell->right());
    selection.end.y = std::clamp(selection.end.y, cell->top(), cell->bottom());
    return selection;
}

}  // namespace quorbin::tamsi::base
