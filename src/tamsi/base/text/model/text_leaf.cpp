/*
 * Collects the text of each leaf under its key, walking the top-level blocks from the last one
 * back.
 */
#include "tamsi/base/text/model/text_leaf.h"

namespace quorbin::tamsi::base::text {

ByLeaf<std::string> text_leaves(const ParsedDocument& document, size_t from) {
    ByLeaf<std::string> leaves;
    const auto add = [&](const BlockNode& block) {
        auto key = TextLeafKey::of(block.span());
        if (!key)
            return;
        if (const auto* code = block.as<CodeBlock>())
            leaves[*key] = code->code();
        block.for_each_paragraph([&](const Paragraph& paragraph) {
            // Raised before use, so a table's cells count from 1; for other blocks it adds 0.
            key->ordinal += block.is<Table>();
            leaves[*key] = paragraph.text();
        });
    };
    for (auto top = document.blocks.rbegin(); top != document.blocks.rend(); ++top) {
        // Relies on blocks lying in source order: those before this one end no later. One without
        // a span does not stop the search.
        if (const auto span = (*top)->span(); span && span->end <= from)
            break;
        (*top)->walk(add);
    }
    return leaves;
}

}  // namespace quorbin::tamsi::base::text
