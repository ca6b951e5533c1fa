#pragma once

#include "platform/element/click_event.h"
#include "platform/element/image_element.h"
#include "platform/entity/handler.h"
#include "support/shared_string.h"

namespace quorbin::tamsi::base::text {

/// Gets the URL of a link that was clicked, with whichever button.
using LinkClickHandler = Handler<SharedString, ClickEvent>;

/// Calls `handler`. Without one, the keyboard and the left and middle buttons open `url` through the system.
void handle_link_click(const LinkClickHandler& handler, const SharedString& url, const ClickEvent& click,
                       Context& context);

/// `image`, which must have an id, as a link.
ImageElement linked_image(ImageElement image, SharedString url, LinkClickHandler handler);

}  // namespace quorbin::tamsi::base::text
