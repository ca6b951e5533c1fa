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

/// Runs `prepaint`, which returns whether the content it placed belongs elsewhere, as when only its own
/// layout tells it where to scroll to. Then it drops all that `prepaint` added to the frame and runs it
/// again, so that this frame shows the content where it belongs rather than the next one: up to `runs`
/// times in all, for content whose place is known only once a first move has laid out more of it. Returns
/// what the last run returned.
bool prepaint_again_if(Context& context, FunctionRef<bool()> prepaint, int runs = 2);

}  // namespace quorbin
