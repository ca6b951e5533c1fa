#pragma once

#include "tamsi/base/overlay/tooltip.h"

namespace quorbin::tamsi {

/// Fades a tooltip in, or slides it over from a trigger in the same row. Each window needs its own, as it
/// remembers the size to grow from.
base::TooltipOverlay::Renderer tooltip_renderer();

}  // namespace quorbin::tamsi
