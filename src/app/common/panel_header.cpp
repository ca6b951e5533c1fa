/*
 * Builds a fixed-height row with a bottom border, where the title takes the width that the
 * controls leave.
 */
#include "app/common/panel_header.h"

#include "tamsi/component/theme/theme.h"

namespace quorbin::application {

// The title's minimum width of zero lets it shrink and be truncated, so a long one does not push
// the controls out of a narrow panel.
Div panel_header(SharedString title, Elements controls) {
    const auto& colors = tamsi::theme().colors;
    return h_flex()
        .flex_row_dir()
        .h(2_rem)
        .px(0.5_rem)
        .gap(0.25_rem)
        .flex_none()
        .items_center()
        .border_b()
        .border_color(colors.border)
        .child(div()
                   .flex_1()
                   .min_w(0_px)
                   .truncate()
                   .text_size(0.75_rem)
                   .font_weight(FontWeight::Semibold)
                   .text_color(colors.muted_foreground)
                   .child(std::move(title)))
        .children(std::move(controls));
}

}  // namespace quorbin::application
