#pragma once

#include "platform/element/element.h"

namespace quorbin {

/// `content`, made as `view` would draw itself, in the scope that `cached(view, ...)` gives the view's
/// drawing: for a frame that lays out the view's content itself, with the keyed state that the cached view
/// has and will have again.
Element in_cached_scope(AnyView view, Element content);

/// The id under which `cached(view, ...)` draws the view, as `Frame::drawn_afresh` lists it.
ElementId cached_view_id(const AnyView& view);

}  // namespace quorbin
