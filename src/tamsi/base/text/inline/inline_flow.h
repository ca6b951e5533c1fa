#pragma once

#include "support/bidi.h"
#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/base/text/inline/measured_flow.h"
#include "tamsi/base/text/link.h"

namespace quorbin::tamsi::base::text {

/// A paragraph of text in several sizes, inline objects and images.
struct InlineFlow {
    /// With one, the lines are kept for as long as the items look and measure the same.
    ElementId id;
    std::vector<InlineFlowItem> items;
    LinkClickHandler on_link_click;
    /// With one, the flow reports to the editor sink.
    std::optional<LeafKey> leaf_key;
    /// The room that the first line leaves free at its start, where a heading is run in before the text.
    float first_line_indent = 0;
    /// That of the paragraph, where its first letter in the items' text does not settle it.
    std::optional<bidi::Direction> direction;
    /// Set out before the first line, as a list item's own label.
    std::optional<FlowLabel> label;

    Element into_element() &&;
};

/// Room for `count` items of a long flow, empty: the memory that the items of the last long flow to go took,
/// if that is as large, or none. A fresh buffer of a megabyte or more is mapped anew by the allocator and
/// faulted in page by page, which at each key typed into a paragraph of thousands of lines was a share of
/// the key.
std::vector<InlineFlowItem> room_for_flow_items(size_t count);

/// The width of the longest line of `items` in the present text style, if only line feeds ended lines.
float intrinsic_width(std::span<const InlineFlowItem> items, Context& context);

}  // namespace quorbin::tamsi::base::text
