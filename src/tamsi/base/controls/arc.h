#pragma once

#include "platform/layout/geometry.h"
#include "platform/paint/color.h"

namespace quorbin {
class Scene;
}

namespace quorbin::tamsi::base {

/// A segment of a ring or a pie. Angles are in radians, clockwise from the top.
struct Arc {
    float start_angle = 0;
    float end_angle = 0;
    /// The gap to its neighbours, half of it taken from each end.
    float pad_angle = 0;

    /// Fills it around the centre of `bounds`. Without an inner radius it is a wedge.
    void paint(Hsla color, Bounds bounds, float inner_radius, float outer_radius, Scene& scene) const;
};

}  // namespace quorbin::tamsi::base
