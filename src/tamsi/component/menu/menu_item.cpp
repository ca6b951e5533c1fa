/*
 * Draws a row from the theme's colours and the row's flags, in layers where the later one wins:
 * the base style, then the danger colour, then the highlight of a selected row.
 */
#include "tamsi/component/menu/menu_item.h"

#include "platform/window/context.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

Element MenuItemElement::render(Context& context) {
    const ThemeColor& colors = theme().colors;
    // The caller's style is refined in last, so it overrides these defaults.
    style() = Style()
                  .flex_row_dir()
                  .items_center()
                  .justify_between()
                  .gap(0.25_rem)
                  .px(0.5_rem)
                  .py(0.25_rem)
                  .text_base()
                  .text_color(colors.foreground)
                  .refine_style(style());
    if (context.accessibility_active())
        aria_selected(selected_);
    // Leaves before the hover look and the click handler are attached, which is what makes a
    // disabled row inert.
    if (disabled_)
        return std::move(base_).text_color(colors.muted_foreground);

    const Style highlight =
        danger_
            ? Style().bg(colors.danger_background.opacity(0.12f)).text_color(colors.danger_background)
            : Style().bg(theme().tokens.accent_background.background).text_color(colors.accent_foreground);
    base_.hover(highlight);
    if (danger_)
        base_.text_color(colors.danger_background);
    if (selected_)
        base_.refine_style(highlight);
    // Stops the press here, so that handlers further out do not act on it as well.
    if (on_click_)
        base_.on_mouse_down(MouseButton::Left, [](Context& context) { context.stop_propagation(); })
            .on_click(on_click_);
    return std::move(base_);
}

}  // namespace quorbin::tamsi
