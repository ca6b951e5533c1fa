#pragma once

#include "support/string_map.h"
#include "tamsi/base/text/markdown/syntax.h"

#include <span>

namespace quorbin::tamsi::base::text::markdown {

/// The lines of a paragraph without the markers of the blocks around it, joined by line feeds.
class JoinedLines {
public:
    JoinedLines(std::string_view source, std::span<const Range> lines);

    std::string_view text() const { return text_; }
    /// Where `range` of the joined text lies in the source.
    Range to_source(Range range) const { return {to_source(range.start), to_source(range.end)}; }
    size_t line_at(size_t offset) const;

private:
    size_t to_source(size_t offset) const;

    std::span<const Range> lines_;
    std::vector<size_t> starts_;
    std::string text_;
};

/// The identifiers that the document defines. Brackets around anything else are just text.
struct KnownLabels {
    StringSet links;
    StringSet footnotes;
};

std::vector<SyntaxNode> parse_inlines(const JoinedLines& lines, const KnownLabels& labels,
                                      SyntaxOptions options);

/// For each of `siblings` that is an opening HTML tag, the index of the tag that closes it, if any does.
std::vector<std::optional<size_t>> matching_close_tags(std::span<const SyntaxNode> siblings);

/// Makes a node of `kind` of each tag, with all up to its closing tag as its children.
void fold_components(std::vector<SyntaxNode>& nodes, SyntaxKind kind, size_t depth = 0);

}  // namespace quorbin::tamsi::base::text::markdown
