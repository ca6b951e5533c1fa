#pragma once

#include "tamsi/base/text/markdown/footnotes.h"
#include "tamsi/base/text/model/extensions.h"

namespace quorbin::tamsi::base::text::markdown {

/// What the conversion of one text has at hand.
struct ImportContext : MarkdownParseContext {
    const MarkdownExtensions& extensions;
    LinkDefinitions link_definitions;
    Footnotes footnotes;

    /// What the first of `hooks` that claims `node` makes of it.
    std::optional<MarkdownNode> claim(std::span<const MarkdownExtensions::Parser> hooks,
                                      const SyntaxNode& node) const;
};

/// The inline children of `parent` as a paragraph with its span.
Paragraph parse_inline_children(const SyntaxNode& parent, ImportContext& context);

}  // namespace quorbin::tamsi::base::text::markdown
