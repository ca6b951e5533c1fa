#pragma once

#include "tamsi/base/text/inline/highlight.h"
#include "tamsi/base/text/render/node_context.h"

namespace quorbin::tamsi::base::text {

/// The look of `mark`, but for its link.
InlineHighlight mark_highlight(const TextMark& mark, const SharedStyle& style);
void add_link_look(HighlightStyle& highlight, const TextViewStyle& style);

/// All that the look of marks depends on, for a cache to tell whether it is stale.
class RenderStyle {
public:
    explicit RenderStyle(SharedStyle style);
    bool is_current(const SharedStyle& style) const;

private:
    /// Moves on to an equal style, so that the next comparison is one of pointers.
    mutable SharedStyle style_;
    FontFamily mono_font_;
    Hsla background_;
};

/// What this frame lays over the text of one leaf. It borrows from `nodes`.
class LeafOverlays {
public:
    LeafOverlays(const NodeContext& nodes, std::optional<TextLeafKey> key, std::optional<LeafKey> editor_key);

    /// `highlights` of `text`, which starts at `offset` of the leaf's text and at `editor_offset` as an
    /// editor counts.
    SharedRanges<InlineHighlight> apply(const SharedRanges<InlineHighlight>& highlights,
                                        std::string_view text, size_t offset = 0,
                                        size_t editor_offset = 0) const;
    ColorRanges backgrounds(Range range) const { return slice_ranges(backgrounds_, range); }
    /// The editor's colour for all of `editor_range`.
    std::optional<Hsla> foreground(Range editor_range) const;

private:
    /// Those of `foregrounds_` that may meet `editor_range`: all of them, unless they stand apart in order.
    std::span<const Ranged<Hsla>> foregrounds_near(Range editor_range) const;

    std::span<const Ranged<float>> fades_;
    std::span<const Ranged<Hsla>> backgrounds_;
    std::span<const Ranged<Hsla>> foregrounds_;
    /// Whether each of `foregrounds_` ends before the next begins, so that those near a range are found by
    /// a search: a paragraph of thousands of pieces asks for each.
    bool foregrounds_in_order_ = false;
    std::optional<Range> marked_;
};

}  // namespace quorbin::tamsi::base::text
