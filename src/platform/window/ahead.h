#pragma once

#include "platform/paint/image.h"
#include "platform/paint/shapes.h"

#include <span>

namespace quorbin {

class Context;

/// An icon as a frame to come will paint it: its drawing, and its box in logical pixels.
struct IconAhead {
    Svg drawing;
    Size size;
};

/// Has the window's host draw `icons` where nobody sees them, keeping what that took in the caches its frames
/// draw from, so that the first frame that shows them at these sizes finds them ready. What such a frame
/// shows is the same as without. For the time a window is idle, before a change that will show what it has
/// not yet drawn.
void draw_ahead(Context& context, std::span<const IconAhead> icons);

}  // namespace quorbin
