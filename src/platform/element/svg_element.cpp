/*
 * Paints the shape into the box's content area in the current text colour, with its transformation
 * applied.
 */
#include "platform/element/svg_element.h"

#include "platform/paint/scene.h"
#include "platform/window/context.h"

namespace quorbin {

void SvgElement::paint_content(Bounds bounds, Context& context) {
    context.scene().paint_svg(content_bounds(bounds, context), shape_, context.text_style().color,
                              transformation_);
}

}  // namespace quorbin
