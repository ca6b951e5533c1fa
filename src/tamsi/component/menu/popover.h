#pragma once

#include "tamsi/base/overlay/popover.h"
#include "tamsi/component/controls/button.h"

#include <array>

namespace quorbin::tamsi {

/// A button that opens a floating surface. Its style and children are those of the surface.
class Popover : public base::Popover, public WithChildren {
public:
    explicit Popover(ElementId id) : base::Popover(id) {}

    /// It looks selected while the popover is open.
    QUORBIN_BUILDER(trigger, (Button button), self.set_trigger(std::move(button)))
    /// Comes before the children.
    QUORBIN_BUILDER(content, (ContentBuilder build), self.build_content_ = std::move(build))
    /// For the box around the trigger.
    QUORBIN_BUILDER(root_style, (const StyleFields& style), self.root_style_.refine(style))
    QUORBIN_BUILDER(gap, (float pixels), self.distance_ = pixels)
    /// Points at the trigger.
    QUORBIN_BUILDER(arrow, (bool shown = true), self.arrow_ = shown)
    /// Without it the surface has no look and no padding.
    QUORBIN_BUILDER(appearance, (bool themed), self.appearance_ = themed)

    Element render(Context& context);

private:
    void set_trigger(Button button);
    Element arrow_element(float size, Background fill);

    ContentBuilder build_content_;
    Style root_style_;
    std::optional<float> distance_;
    bool arrow_ = false;
    bool appearance_ = true;
};

/// The base's start, the tip and the base's end of an arrow of `size` that points from `surface` at
/// `trigger`. It keeps `inset` from the corners.
std::array<Point, 3> arrow_points(Bounds surface, Bounds trigger, Anchor anchor, float size, float inset);

inline constexpr float dropdown_gap = 6;

/// `content`, sliding into place under `anchor`, or above it if there is no room. Wrap it in `deferred`.
base::Positioner dropdown_popup(ElementId id, Bounds anchor, Div content,
                                base::PositionerSide side = base::PositionerSide::Bottom);

}  // namespace quorbin::tamsi
