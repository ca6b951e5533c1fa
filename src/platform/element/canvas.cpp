#include "platform/element/canvas.h"

#include "platform/window/context.h"

namespace quorbin {

LayoutId Canvas::request_layout(Context& context) {
    return context.request_layout(style().layout);
}

void Canvas::prepaint(Bounds bounds, Context& context) {
    prepaint_(bounds, context);
}

void Canvas::paint(Bounds bounds, Context& context) {
    style().paint_background(context.scene(), bounds, context.rem_size());
    paint_(bounds, context);
    style().paint_border(context.scene(), bounds, context.rem_size());
}

}  // namespace quorbin
