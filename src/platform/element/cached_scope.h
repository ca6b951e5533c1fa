#pragma once

#include "platform/element/element.h"

namespace quorbin {

/// `content`, made as `view` would draw itself, in the scope that `cached(view, ...)` gives the view's
/// drawing: for a frame that lays out the view's content itself, with the keyed state that the cached view
/// has and will have again.
Element in_cached_scope(AnyView view, Element content);

/// The id under which `cached(view, ...)` draws the view, as `Frame::drawn_afresh` lists it.
ElementId cached_view_id(const AnyView& view);

/// How many cached views and memos the kept drawing being drawn afresh around the present element has drawn
/// inside it so far. A prepaint that is rolled back to this count forgets those it added with
/// `forget_kept_drawings_after`, as the frame forgets what they drew.
std::size_t kept_drawings_drawn();
void forget_kept_drawings_after(std::size_t count);

}  // namespace quorbin
