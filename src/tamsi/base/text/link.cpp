/*
 * Passes a clicked link to the caller's handler or, where there is none, lets the system open its
 * URL; linked images take the same path as other callers of `handle_link_click`.
 */
#include "tamsi/base/text/link.h"

#include "platform/window/app.h"
#include "platform/window/context.h"
#include "support/log.h"
#include "tamsi/base/selection/text_selection.h"

namespace quorbin::tamsi::base::text {

void handle_link_click(const LinkClickHandler& handler, const SharedString& url, const ClickEvent& click,
                       Context& context) {
    // Without a handler, other buttons, such as the right one, do nothing.
    if (handler)
        handler(url, click, context);
    else if (click.is_keyboard() || click.button == MouseButton::Left || click.button == MouseButton::Middle)
        log::if_failed(app().desktop().open_url(url.str()));
}

ImageElement linked_image(ImageElement image, SharedString url, LinkClickHandler handler) {
    const Handler<ClickEvent> follow =
        [url = std::move(url), handler = std::move(handler)](const ClickEvent& click, Context& context) {
            // Stopping here keeps elements around the image from answering the same click.
            TextSelection::end(context);
            context.stop_propagation();
            handle_link_click(handler, url, click, context);
        };
    return std::move(image).cursor_pointer().on_click(follow).on_aux_click(follow);
}

}  // namespace quorbin::tamsi::base::text
