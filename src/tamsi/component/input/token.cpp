/*
 * Builds the chip for an inline token: the constructor takes the label, the state flags and the
 * size limits from the token's context, and render turns them into a themed row.
 */
#include "tamsi/component/input/token.h"

#include "platform/element/div.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {

InputToken::InputToken(const base::input::InlineTokenContext& token)
    : label_(token.token.label), selected_(token.selected), disabled_(token.disabled) {
    h(token.height).max_w(token.max_width);
}

Element InputToken::render(Context&) {
    const ThemeColor& colors = theme().colors;
    Div chip = quorbin::h_flex()
                   .id("input-token")
                   .gap(0.25_rem)
                   .px(0.25_rem)
                   .rounded(theme().radius)
                   .border()
                   .bg(selected_ ? colors.selection_background : colors.muted_background)
                   .border_color(selected_ ? colors.selection_background.alpha(1) : colors.border)
                   .text_color(colors.foreground);
    if (disabled_)
        chip.opacity(0.5f);
    if (icon_)
        chip.child(std::move(*icon_).size(0.75_rem));
    // A minimum width of zero lets the label shrink below its text width, so that it truncates
    // within the chip's maximum width. The caller's style comes last and overrides the look set
    // above.
    return std::move(chip).child(div().min_w(0_px).truncate().child(label_)).refine_style(style());
}

}  // namespace quorbin::tamsi
