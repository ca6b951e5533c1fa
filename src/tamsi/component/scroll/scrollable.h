#pragma once

#include "platform/element/div.h"
#include "tamsi/base/scroll/scrollbar.h"

namespace quorbin::tamsi {

using base::ScrollbarAxis;

/// A box whose children scroll, with elastic ends and a scrollbar. It fills its parent unless the box has a
/// size of its own; style methods and children go to the box.
class Scrollable : public WithDiv {
public:
    /// The position is kept under the box's id, or without one under the calling line.
    explicit Scrollable(Div content, ScrollbarAxis axis = ScrollbarAxis::Vertical,
                        std::source_location where = std::source_location::current());

    QUORBIN_BUILDER(bounce, (bool bounce), self.bounce_ = bounce)

    Element render(Context& context);

private:
    ScrollbarAxis axis_;
    bool bounce_ = true;
};

/// A scrollbar for a box that scrolls by itself: make it the last child of the box around that one.
Element scrollbar_layer(base::AnyScrollHandle handle, ScrollbarAxis axis = ScrollbarAxis::Vertical,
                        std::source_location where = std::source_location::current());

}  // namespace quorbin::tamsi
