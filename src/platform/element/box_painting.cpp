/*
 * Draws a box by putting its painting steps into one closure, so that the branches with and
 * without an opacity run the same steps in the same order.
 */
#include "platform/element/box_painting.h"

#include "platform/window/context.h"

namespace quorbin {

void paint_box(const Style& style, Bounds bounds, Context& context, FunctionRef<void()> content) {
    if (style.box.visibility == Visibility::Hidden)
        return;
    const auto paint = [&] {
        style.paint_background(context.scene(), bounds, context.rem_size());
        content();
        style.paint_border(context.scene(), bounds, context.rem_size());
    };
    if (style.box.opacity)
        context.with_opacity(*style.box.opacity, paint);
    else
        paint();
}

}  // namespace quorbin
