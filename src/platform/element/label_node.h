#pragma once

#include "platform/layout/geometry.h"
#include "support/shared_string.h"

namespace quorbin {

class Context;

/// In prepaint: tells a screen reader, if one listens, that `text` stands in `bounds`.
void add_label_node(const SharedString& text, Bounds bounds, Context& context);

}  // namespace quorbin
