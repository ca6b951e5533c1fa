#pragma once

#include "platform/layout/geometry.h"
#include "support/function_ref.h"

namespace quorbin {

class Context;

/// Prepaints the content of something that scrolls. If that asks for an area to be brought into `viewport`,
/// `scroll_by(delta)` moves the content for the next frame and returns how far it went, and the request
/// passes on to what scrolls further out.
void follow_autoscroll(Bounds viewport, Context& context, FunctionRef<void()> prepaint,
                       FunctionRef<Point(Point delta)> scroll_by);

}  // namespace quorbin
