/*
 * Passes the group's look, size and state on to its buttons and shapes them so that they read as
 * one control. The group stores no selection: each click handler carries a list worked out during
 * render, so the owner has to render again with the new selection.
 */
#include "tamsi/component/controls/button_group.h"

#include "platform/window/accessibility.h"

namespace quorbin::tamsi {

Element ButtonGroup::render(Context&) {
    for (std::size_t position = 0; position < buttons_.size(); ++position) {
        Button& button = buttons_[position];
        // A size set on the group overrides the button's own, while either of the two can disable
        // it.
        button.look_like(*this)
            .with_size(size_.value_or(button.control_size()))
            .disabled(disabled_ || button.is_disabled())
            .aria_selected(button.is_selected());
        if (compact_)
            button.compact();
        if (buttons_.size() > 1)
            join(button, position);
        if (on_click_)
            button.on_click([on_click = on_click_, selection = selection_after_click(position)](
                                Context& context) { on_click(selection, context); });
    }
    Div box = vertical_ ? quorbin::v_flex().justify_center() : div().flex_row_dir().items_center();
    return std::move(box).id(id_).refine_style(style()).children(std::move(buttons_));
}

// Only the outer ends are rounded. Each button after the first leaves out the border that it
// shares with the one before, which would otherwise be drawn twice.
void ButtonGroup::join(Button& button, std::size_t position) const {
    const bool first = position == 0;
    const bool last = position + 1 == buttons_.size();
    if (vertical_)
        button.rounded_corners({first, first, last, last}).bordered_sides({.top = first});
    else
        button.rounded_corners({first, last, last, first}).bordered_sides({.start = first});
}

// With 0 and 2 selected and `multiple_` set, a click on 2 gives {0} and a click on 1 gives {0, 2,
// 1}, which is not sorted. Without it the list starts empty, so the clicked position is always the
// result, even if it was selected.
std::vector<std::size_t> ButtonGroup::selection_after_click(std::size_t position) const {
    std::vector<std::size_t> selection;
    for (std::size_t other = 0; multiple_ && other < buttons_.size(); ++other) {
        if (buttons_[other].is_selected())
            selection.push_back(other);
    }
    if (std::erase(selection, position) == 0)
        selection.push_back(position);
    return selection;
}

}  // namespace quorbin::tamsi
