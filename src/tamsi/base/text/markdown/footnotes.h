#pragma once

#include "tamsi/base/text/markdown/syntax.h"
#include "tamsi/base/text/model/document.h"

namespace quorbin::tamsi::base::text::markdown {

/// The footnotes of a document, numbered in the order of their first references.
class Footnotes {
public:
    /// Takes every definition out of the tree. The first of an identifier counts.
    void take_definitions(SyntaxNode& parent, size_t source_offset);
    bool empty() const { return notes_.empty(); }

    /// Records a reference, and returns the linked number that it shows. None for an unknown identifier.
    std::optional<InlineNode> refer(std::string_view identifier, Span span);

    /// The list of the footnotes that were referred to, also by each other.
    ListBlock section(FunctionRef<Blocks(const SyntaxNode& definition)> convert);
    LinkTargets targets() const;

private:
    struct Footnote {
        SyntaxNode definition;
        Span span;
        size_t number = 0;
        std::vector<Span> references;
    };

    StringMap<Footnote> notes_;
    std::vector<const Footnote*> order_;
};

}  // namespace quorbin::tamsi::base::text::markdown
