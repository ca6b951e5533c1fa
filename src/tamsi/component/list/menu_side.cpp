/*
 * Fits a list popup next to its trigger over several frames. In each frame the position callback
 * records where the popup landed and which side it took first. When the content is prepainted,
 * that place is compared with the trigger, and a popup that covers it gets a lower maximum height
 * for the next frame.
 */
#include "tamsi/component/list/menu_side.h"

#include "platform/element/deferred.h"
#include "platform/window/context.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/component/menu/popover.h"

namespace quorbin::tamsi::lists {

using base::PositionerSide;

void MenuSide::State::fit(std::optional<Bounds> popup, Bounds trigger, ItemsHeight& heights,
                          Context& context) {
    // Nothing to fit before the popup has been placed.
    if (!popup || !side)
        return;
    const Bounds kept_clear = trigger.dilate(dropdown_gap);
    const float overlap =
        side == PositionerSide::Top ? popup->bottom() - kept_clear.top() : kept_clear.bottom() - popup->top();
    if (overlap < 1 || heights.last_height.value_or(0) <= 0)
        return;
    // A list 300 high whose popup reaches 40 into the area kept clear gets 260; one only 30 high
    // gets 0.
    const float fitted = std::max(*heights.last_height - overlap, 0.0f);
    // What cannot shrink any further must not ask for frames forever.
    if (std::exchange(max_h, fitted) == fitted)
        return;
    // A list that keeps its first height would otherwise hold on to the one from before the
    // fitting.
    heights.first_height = fitted;
    context.on_next_frame([](Context& context) { context.refresh(); });
}

Element MenuSide::menu_popup(ElementId id, Bounds trigger, std::shared_ptr<ItemsHeight> heights,
                             Div content) const {
    const auto placed = std::make_shared<std::optional<Bounds>>();
    content.on_prepaint(
        [=, state = state_](Bounds, Context& context) { state->fit(*placed, trigger, *heights, context); });
    auto remember = [placed, state = state_](const base::ResolvedPosition& position) {
        *placed = position.bounds;
        // Later frames ask for this first side, so a list that shrinks does not jump to the other
        // one.
        if (!state->side)
            state->side = position.side;
    };
    return deferred(
        dropdown_popup(id, trigger, std::move(content), state_->side.value_or(PositionerSide::Bottom))
            .on_position(remember),
        base::popup_priority);
}

}  // namespace quorbin::tamsi::lists
