#pragma once

#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/model/text_leaf.h"

namespace quorbin::tamsi::base::text {

struct NodeContext;

/// `key` is what fades, range highlights and reveals know the paragraph by. `run_in` pixels at the start of
/// its first line are left free for a heading drawn there.
Element render_paragraph(const Paragraph& paragraph, std::optional<TextLeafKey> key, const NodeContext& nodes,
                         const Context& context, float run_in = 0);

std::vector<InlineFlowItem> inline_flow_items(const Paragraph& paragraph, std::optional<TextLeafKey> key,
                                              const NodeContext& nodes);

}  // namespace quorbin::tamsi::base::text
