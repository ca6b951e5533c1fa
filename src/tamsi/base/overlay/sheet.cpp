/*
 * Stacks an optional overlay, a press catcher and the content in a host of the viewport's size,
 * and holds the focus in it. Escape and caught presses share one close routine, which only calls
 * the owner's handlers.
 */
#include "tamsi/base/overlay/sheet.h"

#include "platform/element/anchored.h"
#include "platform/ui.h"
#include "tamsi/base/actions.h"
#include "tamsi/base/overlay/backdrop.h"
#include "tamsi/base/overlay/focus_trap.h"

namespace quorbin::tamsi::base {

void Sheet::init() {
    app().bind_keys({{"escape", Cancel{}, "Sheet"}});
}

Element Sheet::render(Context& context) {
    const Handler<> close = [request_close = request_close_, on_close = on_close_](Context& context) {
        request_close(context);
        on_close({}, context);
    };
    const Size viewport = context.viewport_size();
    Div host = div()
                   .id("sheet-host")
                   .key_context("Sheet")
                   .absolute()
                   .top(0_px)
                   .left(0_px)
                   .w(viewport.width)
                   .h(viewport.height)
                   .on_action<Cancel>([close](Context& context) {
                       // Lets the action travel on to handlers further out as well.
                       context.propagate();
                       close(context);
                   });
    if (overlay_) {
        host.child(std::move(overlay_));
        // The catcher goes between overlay and content, so it lies beneath the content. If the
        // overlay is not closable, it gets a null handler.
        if (modal_)
            host.child(press_catcher(overlay_top_, overlay_closable_ ? close : nullptr));
    }
    host.child(std::move(content_)).refine_style(style());

    // Keyed state keeps the same handle from frame to frame.
    const FocusHandle focus =
        focus_ ? focus_ : context.keyed_state<FocusHandle>("sheet", FocusHandle::create);
    return anchored().position({}).child(focus_trap(std::move(host), "sheet", focus));
}

}  // namespace quorbin::tamsi::base
