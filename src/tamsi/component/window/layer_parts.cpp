/*
 * Resolves a layer's padding to pixels and makes the close button that layers share.
 */
#include "tamsi/component/window/layer_parts.h"

#include "platform/window/context.h"

namespace quorbin::tamsi {

Edges inner_padding(const StyleFields& style, const Context& context) {
    const float rem = context.rem_size();
    // A length may be relative, so it is resolved against the rem size and the current font size.
    auto pixels = [&](std::optional<Length> side) {
        return side.value_or(16_px).to_pixels(rem, context.text_style().font_size_in_pixels(rem));
    };
    const EdgeLengths& padding = style.layout.padding;
    return {pixels(padding.top), pixels(padding.right), pixels(padding.bottom), pixels(padding.left)};
}

Button layer_close_button() {
    return Button("close").subtle().icon(Icon(IconName::Close)).accessibility_label("Close");
}

}  // namespace quorbin::tamsi
