/*
 * Builds a box that stops mouse presses at or below a given window height and hands the left ones
 * to a handler.
 */
#include "tamsi/base/overlay/backdrop.h"

#include "platform/window/context.h"

namespace quorbin::tamsi::base {

Div press_catcher(float top, Handler<> on_press) {
    return div().absolute().inset(0_px).on_any_mouse_down(
        [top, on_press](const MouseDownEvent& press, Context& context) {
            // Returns before the stop, so the press travels on.
            if (press.position.y < top)
                return;
            context.stop_propagation();
            if (press.button == MouseButton::Left)
                on_press(context);
        });
}

}  // namespace quorbin::tamsi::base
