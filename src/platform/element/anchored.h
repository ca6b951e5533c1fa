#pragma once

#include "platform/element/parent.h"

namespace quorbin {

/// Where an anchored element goes.
struct AnchorPlacement {
    /// The point of the element that lies on the position.
    Anchor anchor = Anchor::TopLeft;
    Point offset;
    /// Without it, an element that would leave the window first tries the other side of its position. With
    /// it, the element only slides, and then keeps this far from the window's edge.
    std::optional<Edges> snap_margin;

    /// The bounds of an element of `size`, kept inside `window`. If it is too large, its top left is shown.
    Bounds fit(Point position, Size size, Bounds window) const;
};

/// Takes no room, and shows its children at a point, inside the window. Wrap it in `deferred` to float it.
class Anchored : public ElementNode, public WithChildren, public Fluent {
public:
    QUORBIN_BUILDER(anchor, (Anchor anchor), self.placement_.anchor = anchor)
    /// In window coordinates. Without it, the place that layout gives this element.
    QUORBIN_BUILDER(position, (Point position), self.position_ = position)
    QUORBIN_BUILDER(offset, (Point offset), self.placement_.offset = offset)
    QUORBIN_BUILDER(snap_to_window, (Edges margin = {}), self.placement_.snap_margin = margin)

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    AnchorPlacement placement_;
    std::optional<Point> position_;
    LayoutId content_{};
};

inline Anchored anchored() {
    return {};
}

}  // namespace quorbin
