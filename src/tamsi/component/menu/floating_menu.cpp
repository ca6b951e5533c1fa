/*
 * Places an open popup menu over the window and moves the focus into it. The callers set the
 * menu's previous focus, and its action context if it has one, before they call focus_opened_menu,
 * which decides by them whether a text field keeps its selection look.
 */
#include "tamsi/component/menu/floating_menu.h"

#include "platform/element/anchored.h"
#include "platform/element/deferred.h"
#include "platform/element/div.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/base/overlay/priorities.h"
#include "tamsi/component/tooltip/tooltip_layer.h"

namespace quorbin::tamsi {
namespace {

constexpr float window_margin = 8;

}  // namespace

Element floating_menu(const Entity<PopupMenu>& menu, Point position, const Context& context) {
    const Size window = context.viewport_size();
    // As large as the window, so that a wheel turned beside the menu is stopped too.
    Div backdrop = div()
                       .w(window.width)
                       .h(window.height)
                       .on_scroll_wheel([](Context& context) { context.stop_propagation(); })
                       .child(anchored()
                                  .position(position)
                                  .anchor(is_right_to_left() ? Anchor::TopRight : Anchor::TopLeft)
                                  .snap_to_window(Edges::all(window_margin))
                                  .child(menu));
    // The outer anchor puts the backdrop at the window's origin, wherever the element that shows
    // the menu was laid out.
    return deferred(anchored().position({}).child(std::move(backdrop)), base::popup_priority);
}

void focus_opened_menu(const Entity<PopupMenu>& menu, Point position, Context& context) {
    TooltipLayer::of(context).update(&TooltipLayer::hide);
    const auto [entity, bounds] = context.text_input_of(menu->previous_focus());
    // With an action context, the menu is about the field if both are the same focus; without one,
    // if it opens inside the field's bounds. A right click outside a focused field therefore
    // leaves the field's selection to fade as usual.
    const FocusHandle& target = menu->options.action_context;
    if (auto input = entity.downcast<base::input::InputBaseState>();
        input && (target ? target == menu->previous_focus() : bounds.contains(position)))
        input.update(
            [&](base::input::InputBaseState& state) { set_selection_focus(state, menu->focus_handle()); });
    context.focus(menu->focus_handle());
}

}  // namespace quorbin::tamsi
