#pragma once

#include "platform/window/ahead.h"
#include "tamsi/base/text/model/block.h"
#include "tamsi/base/text/render/node_context.h"

#include <span>
#include <vector>

namespace quorbin::tamsi::base::text {

/// The text that drawing `blocks` inside text of the look `around` shows, by the font, size and colour that
/// it is drawn in, each word once, a few dozen words to a text: what drawing it ahead of
/// the frame that first shows it takes (`draw_ahead`). Inline objects, code blocks and tables draw text of
/// looks of their own and are left out.
std::vector<TextAhead> text_ahead(std::span<const BlockNode* const> blocks, const NodeContext& nodes,
                                  const TextStyle& around, const Context& context);

}  // namespace quorbin::tamsi::base::text
