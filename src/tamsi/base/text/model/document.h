#pragma once

#include "support/string_map.h"
#include "tamsi/base/text/model/block.h"

namespace quorbin::tamsi::base::text {

using SharedBlock = std::shared_ptr<const BlockNode>;
/// By identifier.
using LinkDefinitions = StringMap<LinkMark>;
/// What a link to "#name" leads to, by name.
using LinkTargets = StringMap<Span>;

/// Cheap to copy. Versions of a growing text share the blocks that stayed the same, with all their caches.
struct ParsedDocument {
    SharedString source;
    std::vector<SharedBlock> blocks;
    /// Null if there are none.
    std::shared_ptr<const LinkDefinitions> link_definitions;
    /// Null unless the text defines a footnote.
    std::shared_ptr<const LinkTargets> targets;

    void push(BlockNode block) { blocks.push_back(std::make_shared<const BlockNode>(std::move(block))); }
};

}  // namespace quorbin::tamsi::base::text
