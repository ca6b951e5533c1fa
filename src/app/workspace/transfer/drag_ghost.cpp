/*
 * Draws the label given at construction, such as a dragged entry's name, as a small rounded,
 * bordered box in the theme's popover colours, with no state that changes.
 */
#include "app/workspace/transfer/drag_ghost.h"

#include "tamsi/component/theme/theme.h"

namespace quorbin::application::transfer {

Element DragGhost::render(Context&) {
    const auto& theme = tamsi::theme();
    return div()
        .px(0.5_rem)
        .py(0.125_rem)
        .rounded(px(theme.radius))
        .bg(theme.colors.popover_background)
        .border()
        .border_color(theme.colors.border)
        .text_sm()
        .text_color(theme.colors.popover_foreground)
        .child(label_);
}

}  // namespace quorbin::application::transfer
