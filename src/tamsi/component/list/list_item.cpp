/*
 * Builds a row from what its builder methods gathered: render wraps the children through content,
 * applies the layout and the caller's style, and then adds listeners and state colours if the row
 * is active. Children, icons and handlers are moved out on the way, so an item is good for one
 * render.
 */
#include "tamsi/component/list/list_item.h"

#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

void ListItem::add_listeners() {
    if (on_click_)
        base_.on_click(std::move(on_click_));
    if (on_mouse_move_)
        base_.on_mouse_move(std::move(on_mouse_move_));
    for (auto& [button, handler] : on_mouse_down_)
        base_.on_mouse_down(button, std::move(handler));
}

Element ListItem::content(Elements children) {
    Div row =
        div().flex_row_dir().w_full().min_w(0_px).items_center().justify_between().gap_x(0.25_rem).child(
            div().w_full().min_w(0_px).children(std::move(children)));
    if (check_icon_) {
        Div slot = quorbin::h_flex().w(1.25_rem).flex_none().justify_center();
        if (checked_)
            slot.child(std::move(*check_icon_).small().text_color(theme().colors.muted_foreground));
        row.child(std::move(slot));
    }
    return row;
}

Element ListItem::render(Context&) {
    const Theme& look = theme();
    // Taken out first and refined in after the defaults, so that the caller's values win. The copy
    // is also needed for the outline's corners.
    const Style own = std::exchange(style(), {});
    Element inside = content(std::exchange(child_list(), {}));
    base_.flex_row_dir()
        .relative()
        .items_center()
        .justify_between()
        .gap_x(0.25_rem)
        .py(0.25_rem)
        .px(0.75_rem)
        .text_base()
        .text_color(look.colors.foreground)
        .refine_style(own)
        .aria_disabled(disabled_)
        .child(std::move(inside))
        .child(std::move(suffix_));
    // Returning here skips the listeners and the state colours, so a disabled row that is also
    // selected looks merely muted.
    if (inert_ || disabled_)
        return std::move(base_).text_color(look.colors.muted_foreground);

    add_listeners();
    if (selected_ && look.list_item_active_fill)
        base_.bg(look.tokens.list_active_background.background);
    else if (selected_)
        base_.bg(look.tokens.accent_background.background).text_color(look.colors.accent_foreground);
    else if (!outlined_ && !checked_)
        base_.hover(Style().bg(look.tokens.list_hover_background.background));
    if (outlined_) {
        // An absolute child draws the border over the row, so that outlining does not shift its
        // content.
        Div outline = div().absolute().inset(0_px).border().border_color(look.colors.selection_background);
        outline.style().box.corner_radii = own.box.corner_radii;
        base_.child(std::move(outline));
    }
    return std::move(base_);
}

}  // namespace quorbin::tamsi
