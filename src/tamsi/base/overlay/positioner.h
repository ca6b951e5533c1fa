#pragma once

#include "platform/element/parent.h"
#include "platform/entity/handler.h"

#include <variant>

namespace quorbin::tamsi::base {

enum class PositionerSide : std::uint8_t { Top, Bottom, Left, Right };
/// Along the side. Horizontally, `Start` follows the layout direction.
enum class PositionerAlign : std::uint8_t { Start, Center, End };

/// Puts a corner of the content on a point. It is never flipped.
struct PointAnchor {
    Point point;
    Anchor corner = Anchor::TopLeft;
    /// Read in place of `point` as the content is placed, so that it can follow something in the same frame.
    std::shared_ptr<const Point> live;
};

/// Puts the content beside a rectangle, on the opposite side if it does not fit.
struct RectangleAnchor {
    Bounds bounds;
    /// Above if unset.
    std::optional<PositionerSide> side;
    PositionerAlign align = PositionerAlign::Start;
    /// Read in place of `bounds` as the content is placed.
    std::shared_ptr<const Bounds> live;
};

using PositionerAnchor = std::variant<PointAnchor, RectangleAnchor>;

struct ResolvedPosition {
    Bounds bounds;
    /// None for a point.
    std::optional<PositionerSide> side;
};

/// `bounds` moved into `area`. If it is too large, its top left corner shows.
Bounds clamp(Bounds bounds, Bounds area);

/// Where content of `size` goes to stay within `area`.
ResolvedPosition resolve_position(const PositionerAnchor& anchor, Size size, float gap, Bounds area);

/// Takes no room, and shows its children at an anchor, inside the window. Wrap it in `deferred` to float it.
class Positioner : public ElementNode, public WithChildren, public Fluent {
public:
    explicit Positioner(PositionerAnchor anchor) : anchor_(std::move(anchor)) {}

    /// From a rectangle.
    QUORBIN_BUILDER(gap, (float pixels), self.gap_ = pixels)
    /// From the window's edges.
    QUORBIN_BUILDER(margin, (float pixels), self.margin_ = pixels)
    /// A part of the window to stay inside as well.
    QUORBIN_BUILDER(boundary, (std::optional<Bounds> area), self.boundary_ = area)
    QUORBIN_BUILDER(occlude, (), self.occlude_ = true)
    /// Called in each frame, before the children are prepainted.
    QUORBIN_BUILDER(on_position, (Handler<ResolvedPosition> handler), self.on_position_ = std::move(handler))

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    Bounds free_area(const Context& context) const;

    PositionerAnchor anchor_;
    float gap_ = 0;
    float margin_ = 4;
    std::optional<Bounds> boundary_;
    bool occlude_ = false;
    Handler<ResolvedPosition> on_position_;
};

}  // namespace quorbin::tamsi::base
