#pragma once

#include "tamsi/base/input/layout/frame_extras.h"

namespace quorbin::tamsi::base::input {

/// What the user's interaction adds to one frame of the text element of `input`: the blinking, the chips, and
/// the listeners that follow a gesture beyond the input.
std::unique_ptr<FrameExtras> make_view_frame(Entity<InputBaseState> input);

}  // namespace quorbin::tamsi::base::input
