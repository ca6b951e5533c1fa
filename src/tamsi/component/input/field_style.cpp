/*
 * Derives the colours, sizes and small icon buttons of fields from the theme and the control size,
 * so that fields of one size match.
 */
#include "tamsi/component/input/field_style.h"

#include "tamsi/component/styled.h"
#include "tamsi/component/theme/oklab.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/translation.h"

namespace quorbin::tamsi {

FieldColors input_style(bool disabled) {
    const ThemeColor& colors = theme().colors;
    if (disabled)
        return {mix_oklab(colors.input_border, theme().transparent, 0.8f), colors.muted_foreground};
    return {input_background(), colors.foreground};
}

Length field_text_size(ControlSize size) {
    // The first value follows the size's own pixels, so 16 pixels give text of 14; the others are
    // fixed steps in rem, which scale with the root font size.
    return size.pick(size.pixels() * 0.875f, 0.75_rem, 0.875_rem, 0.875_rem, 1_rem);
}

float field_padding_x(ControlSize size) {
    return size.pick<float>(8, 4, 8, 10, 12);
}

float field_padding_y(ControlSize size) {
    return size.pick<float>(2, 0, 2, 8, 10);
}

Style single_line_field(ControlSize size) {
    return Style()
        .h(size.pick(1.5_rem, 1.25_rem, 1.5_rem, 2_rem, 2.75_rem))
        .px(field_padding_x(size))
        .py(field_padding_y(size))
        .text_size(field_text_size(size));
}

// The button shows just an icon, so the label goes to accessibility tools and is not drawn.
Button field_button(ElementId id, Icon icon, std::string_view label) {
    return Button(id)
        .plain()
        .xsmall()
        .tab_stop(false)
        .icon(std::move(icon))
        .accessibility_label(SharedString(label));
}

Button clear_button() {
    return field_button("clean", IconName::Close, translate("Input.Clear"));
}

}  // namespace quorbin::tamsi
