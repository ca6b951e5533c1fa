#pragma once

#include "tamsi/base/controls/resizable/resize_handle.h"

namespace quorbin::tamsi {

/// The look of the handles between resizable panels: a line, with a pill that grows as the handle is hovered,
/// pressed and dragged.
base::HandleAppearance resize_handle_appearance();

}  // namespace quorbin::tamsi
