#pragma once

#include "platform/layout/style.h"
#include "support/function_ref.h"

namespace quorbin {

class Context;

/// Paints the background of a box, then `content`, then its border, all at the style's opacity. Of a hidden
/// box nothing is painted, so its content adds no listeners either.
void paint_box(const Style& style, Bounds bounds, Context& context, FunctionRef<void()> content);

}  // namespace quorbin
