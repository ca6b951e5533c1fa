#pragma once

#include "platform/element/div.h"

namespace quorbin::tamsi {

/// The halo just outside a control that has `style`, as its last child. Its own border should turn to the
/// ring's colour.
Div focus_ring_band(const StyleFields& style, const Context& context);

/// The ring's colour.
Hsla focus_ring_color();

/// Shows `control`, anything with a style and children, as having the focus.
template <typename Control>
void focus_style_in(Control& control, const Context& context) {
    control.border_color(focus_ring_color()).child(focus_ring_band(control.style(), context));
}

/// Whether `handle` has the focus and the user is at the keyboard.
bool is_focus_visible(const FocusHandle& handle, const Context& context);

/// The look of a floating surface: `div().refine_style(popover_style())`.
Style popover_style();
/// The colour of its outline.
Hsla popover_ring();
/// Its outline and drop shadow, faded by a `strength` of less than 1.
std::vector<BoxShadow> popover_shadow(Hsla ring, float strength);

/// What fills an empty field, an unmarked box or an outlined button.
Hsla input_background();

}  // namespace quorbin::tamsi
