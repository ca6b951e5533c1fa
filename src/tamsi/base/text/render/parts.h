#pragma once

#include "platform/element/div.h"
#include "platform/window/context.h"
#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/node_context.h"
#include "tamsi/base/text/render/paragraph.h"

// The renderers that `render_block` hands each kind of block to, and what they share.
namespace quorbin::tamsi::base::text {

/// The space below a block.
Length block_gap(const BlockRenderOptions& options, const NodeContext& nodes);
Element gapped(Element element, Length gap);

/// Tells the boxes of one block from those of its siblings, from frame to frame.
inline ElementId block_id(ElementId name, const std::optional<Span>& span,
                          const BlockRenderOptions& options) {
    return {name, span ? span->start : options.index};
}

Element render_list(const ListBlock& list, const BlockRenderOptions& options, const NodeContext& nodes,
                    Context& context);
Element render_code_block(const CodeBlock& block, const BlockRenderOptions& options, const NodeContext& nodes,
                          Context& context);
Element render_custom_block(const CustomBlock& block, const NodeContext& nodes, Context& context);
Element render_table(const Table& table, const BlockRenderOptions& options, const NodeContext& nodes,
                     Context& context);

}  // namespace quorbin::tamsi::base::text
