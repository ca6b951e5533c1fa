#pragma once

#include "platform/element/text_element.h"
#include "tamsi/base/text/inline/highlight.h"
#include "tamsi/base/text/inline/placed_text.h"

namespace quorbin::tamsi::base::text {

/// The text of `state` in one font size, wrapped to its width. It takes part in the selection of the view
/// around it, and reports to the editor sink if `state` has a leaf key.
class Inline : public ElementNode {
public:
    Inline(SharedInlineState state, SharedRanges<LinkMark> links, SharedRanges<InlineHighlight> highlights,
           LinkClickHandler on_link_click = {});

    /// Colours to paint behind the text.
    Inline&& backgrounds(ColorRanges ranges) &&;
    Inline&& reveal(std::optional<RevealAt> request) &&;
    /// The text is one paragraph: its line feeds, as after a comment, end lines that are all ordered under
    /// `direction`, or that of its first letter. Otherwise each line, as one of code, orders itself.
    Inline&& in_one_paragraph(std::optional<bidi::Direction> direction = std::nullopt) &&;

    LayoutId request_layout(Context& context) override;
    void prepaint(Bounds bounds, Context& context) override;
    void paint(Bounds bounds, Context& context) override;

private:
    StyledText styled_;
    SharedRanges<InlineHighlight> highlights_;
    PlacedText placed_;
    /// That of every line, where the text is one paragraph of several.
    std::optional<bidi::Direction> direction_;
};

}  // namespace quorbin::tamsi::base::text
