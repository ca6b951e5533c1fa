#pragma once

#include "tamsi/base/scroll/overscroll.h"
#include "tamsi/base/scroll/scroll_owner.h"

/// Scrolling an input with the wheel or a trackpad. An event that it has no use for goes on to the scrollers
/// around it.
namespace quorbin::tamsi::base::input {

class InputBaseState;

struct WheelState {
    /// Whether a trackpad can pull a multi-line input past its ends.
    bool elastic_scroll = true;
    Overscroll overscroll;
    WheelHold hold;
    /// Whether the event being dispatched is over the text, where claims decide who gets it.
    bool over_text = false;
};

/// For every scroll event of the window, in both phases. `hitbox` is that of the text.
void contend_for_scroll(InputBaseState& state, const Hitbox& hitbox, const ScrollWheelEvent& event,
                        DispatchPhase phase, Context& context);
/// For the events over the input that are left after that, such as those over its padding.
void on_scroll_wheel(InputBaseState& state, const ScrollWheelEvent& event, Context& context);

/// Moves the rubber band on for a new frame, and returns how far it shifts the text.
float step_overscroll(InputBaseState& state, Context& context);

}  // namespace quorbin::tamsi::base::input
