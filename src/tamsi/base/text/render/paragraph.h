#pragma once

#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/model/text_leaf.h"

namespace quorbin::tamsi::base::text {

struct NodeContext;

/// The first `nodes` of a paragraph, set out before it in a `column` of that width, as a list item's own
/// label.
struct LeadingLabel {
    size_t nodes = 0;
    float column = 0;
};

/// `key` is what fades, range highlights and reveals know the paragraph by. `run_in` pixels at the start of
/// its first line are left free for a heading drawn there.
Element render_paragraph(const Paragraph& paragraph, std::optional<TextLeafKey> key, const NodeContext& nodes,
                         const Context& context, float run_in = 0, LeadingLabel label = {});

std::vector<InlineFlowItem> inline_flow_items(const Paragraph& paragraph, std::optional<TextLeafKey> key,
                                              const NodeContext& nodes);

}  // namespace quorbin::tamsi::base::text
