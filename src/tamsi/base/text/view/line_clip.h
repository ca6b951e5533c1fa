#pragma once

#include "tamsi/base/text/inline/inline_host.h"

namespace quorbin::tamsi::base::text {

/// Where to cut content that overflows a view ending at `bottom`, so that no line shows in part.
float whole_line_bottom(std::span<const LineSpan> spans, float bottom);

}  // namespace quorbin::tamsi::base::text
