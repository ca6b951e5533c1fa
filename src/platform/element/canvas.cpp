/*
 * Runs the prepaint and paint handlers in their phases, with the second drawn inside the styled
 * box.
 */
#include "platform/element/canvas.h"

#include "platform/element/box_painting.h"
#include "platform/window/context.h"

namespace quorbin {

LayoutId Canvas::request_layout(Context& context) {
    return context.request_layout(style().layout);
}

void Canvas::prepaint(Bounds bounds, Context& context) {
    if (style().box.cursor)
        hitbox_ = context.insert_hitbox(bounds);
    prepaint_(bounds, context);
}

void Canvas::paint(Bounds bounds, Context& context) {
    paint_box(style(), bounds, context, [&] {
        // Tests the same condition as prepaint, because the hitbox is inserted only when a cursor
        // is styled.
        if (style().box.cursor)
            context.set_cursor_style(*style().box.cursor, hitbox_);
        paint_(bounds, context);
    });
}

}  // namespace quorbin
