/*
 * Holds the shared looks for focus, floating surfaces and input fills, computed from the current
 * theme at each call. `popover_style` combines the outline colour and the shadow list from the
 * functions below it.
 */
#include "tamsi/component/styled.h"

#include "platform/window/context.h"
#include "tamsi/component/theme/oklab.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::tamsi {
namespace {

constexpr float band_width = 3;

}  // namespace

Hsla focus_ring_color() {
    return theme().colors.ring;
}

Div focus_ring_band(const StyleFields& style, const Context& context) {
    auto grown = [&](const std::optional<Length>& length) {
        // The band is placed from inside the control's border, so its offset is the border plus
        // its own width: a border of 1 gives -4, which puts the band exactly outside the border.
        // Radii grow by the same 3, so 6 becomes 9 and an unset corner gets 3.
        return length.value_or(0_px).to_pixels(context.rem_size()) + band_width;
    };
    const auto& border = style.layout.border_widths;
    const auto& radii = style.box.corner_radii;
    return div()
        .absolute()
        .flex_none()
        .border(band_width)
        .border_color(focus_ring_color().alpha(0.5f))
        .top(-grown(border.top))
        .right(-grown(border.right))
        .bottom(-grown(border.bottom))
        .left(-grown(border.left))
        .rounded_tl(grown(radii.top_left))
        .rounded_tr(grown(radii.top_right))
        .rounded_br(grown(radii.bottom_right))
        .rounded_bl(grown(radii.bottom_left));
}

bool is_focus_visible(const FocusHandle& handle, const Context& context) {
    return handle.is_focused(context) && context.last_input_was_keyboard();
}

Style popover_style() {
    return Style()
        .bg(theme().colors.popover_background)
        .text_color(theme().colors.popover_foreground)
        .shadow(popover_shadow(popover_ring(), 1))
        .rounded(theme().radius);
}

Hsla popover_ring() {
    return theme().colors.foreground.alpha(0.1f);
}

std::vector<BoxShadow> popover_shadow(Hsla ring, float strength) {
    const Hsla shade = colors::black.alpha(0.1f).opacity(strength);
    // The first shadow has no offset or blur and a spread of 1, which draws the outline without
    // taking room in the layout.
    return {{ring.opacity(strength), {0, 0}, 0, 1}, {shade, {0, 4}, 3, -1}, {shade, {0, 2}, 2, -2}};
}

Hsla input_background() {
    return theme().is_dark() ? mix_oklab(theme().colors.input_border, theme().transparent, 0.3f)
                             : theme().colors.background;
}

}  // namespace quorbin::tamsi
