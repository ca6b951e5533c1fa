#pragma once

#include "platform/element/div.h"
#include "tamsi/base/overlay/positioner.h"

namespace quorbin::tamsi::base {

/// Where the `corner` of a popup lies that is `gap` away from `trigger`.
Point anchor_position(Anchor corner, Bounds trigger, float gap);

/// A box around a trigger, with content that floats beside it. Style and listeners are those of the box.
class Popup : public WithDiv {
public:
    Popup(ElementId id, Element trigger);

    /// The corner of the content that touches the trigger, mirrored with the layout direction.
    QUORBIN_BUILDER(anchor, (Anchor corner), self.anchor_ = corner)
    QUORBIN_BUILDER(gap, (float pixels), self.gap_ = pixels)
    QUORBIN_BUILDER(boundary, (std::optional<Bounds> area), self.boundary_ = area)
    QUORBIN_BUILDER(content, (Element content), self.content_ = std::move(content))
    /// Also gets the trigger's bounds.
    QUORBIN_BUILDER(on_position, (Handler<ResolvedPosition, Bounds> handler),
                    self.on_position_ = std::move(handler))

    Element render(Context& context);

private:
    Anchor anchor_ = Anchor::TopLeft;
    float gap_ = 0;
    std::optional<Bounds> boundary_;
    Element content_;
    Handler<ResolvedPosition, Bounds> on_position_;
};

}  // namespace quorbin::tamsi::base
