#pragma once

#include "tamsi/base/text/model/text_leaf.h"

namespace quorbin::tamsi::base::text {

struct LeafRange {
    TextLeafKey key;
    Range range;

    bool operator==(const LeafRange&) const = default;
};

struct LeafPosition {
    TextLeafKey key;
    size_t offset = 0;

    bool operator==(const LeafPosition&) const = default;
};

/// A place in a leaf, or the index of a top-level block.
using RevealTarget = std::variant<LeafPosition, size_t>;

/// A document as one text, with the way from its source to that text and on to the leaves that draw it.
/// Ranges that are reversed, out of bounds or cut a character give nothing.
class RenderedIndex {
public:
    explicit RenderedIndex(const ParsedDocument& document);

    const std::string& text() const { return text_; }

    /// The stretch of the text that shows `source`.
    std::optional<Range> range_for_source(Span source) const;
    /// The parts of leaves that draw `range`, without the objects in them.
    std::optional<std::vector<LeafRange>> resolve(Range range) const;
    /// What to scroll to in order to show `range`.
    std::optional<RevealTarget> reveal_target(Range range) const;

private:
    struct LeafSpan {
        TextLeafKey key;
        Range range;
        /// Within the leaf.
        std::vector<Range> objects;

        /// The nearest character at or after `offset` that is in no object; else the nearest before it.
        std::optional<size_t> text_near(size_t offset) const;
    };

    void push_block(const BlockNode& block, bool in_surface);
    void push_paragraph(const Paragraph& paragraph, std::optional<TextLeafKey> key);
    void push_text(std::string_view text, const SourceSegments& segments);
    void push_custom(const MarkdownNode& node);

    SharedString source_;
    std::string text_;
    SourceSegments segments_;
    std::vector<LeafSpan> leaves_;
    /// Of the top-level blocks.
    std::vector<Range> block_ranges_;
    /// The custom blocks inside surfaces.
    std::vector<LeafRange> surface_blocks_;
};

}  // namespace quorbin::tamsi::base::text
