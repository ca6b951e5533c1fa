#pragma once

#include "platform/input/events.h"
#include "tamsi/base/text/inline/inline_links.h"
#include "tamsi/base/text/inline/inline_state.h"
#include "tamsi/base/text/reveal_at.h"

namespace quorbin::tamsi::base::text {

/// Text that has its place: all of an `Inline`, or one fragment of an `InlineFlow`. It paints itself with its
/// backgrounds and selection, and answers the mouse.
class PlacedText {
public:
    /// Where a fragment stands in its flow.
    struct FlowPlace {
        Bounds line;
        LineBox paragraph;
        /// With the padding of its code box.
        Bounds fragment;
    };

    LaidOutText layout;
    /// Never null. Its `selection` counts from `state_offset` bytes before this text, and is only widened
    /// here: whoever paints the first part of its text clears it.
    SharedInlineState state;
    size_t state_offset = 0;
    SharedRanges<LinkMark> links;
    LinkClickHandler on_link_click;
    ColorRanges backgrounds;
    std::optional<RevealAt> reveal;
    std::optional<FlowPlace> flow;

    void prepaint(Context& context);
    void paint(Context& context);

    /// What `click` selects of `layout`.
    static std::optional<Range> selection_for_multi_click(const LaidOutText& layout, const MultiClick& click);

private:
    std::optional<Bounds> line_bounds() const { return flow ? std::optional(flow->line) : std::nullopt; }
    void answer_reveal(Context& context) const;
    std::optional<Range> selected_range(const PaintedSelection& source) const;
    void paint_range(Range range, Hsla color, Context& context) const;
    void paint_selection(Range range, InlineHost& host, Context& context) const;
    void register_rows(InlineHost& host, Bounds mask) const;
    void register_projection(InlineHost& host) const;
    void listen_for_multi_clicks(std::shared_ptr<InlineHost> host, Context& context) const;

    Hitbox hitbox_;
};

/// The boxes that a background of `range` of `layout` is painted in, of those that meet the lines from `top`
/// to `bottom`; in a flow, `place` grows them to meet their neighbours. The selection and the backgrounds of
/// a `PlacedText` are painted so, and an editor that paints ranges over its leaves does the same.
std::vector<Bounds> background_boxes(const LaidOutText& layout, Range range, float top, float bottom,
                                     const std::optional<PlacedText::FlowPlace>& place);

/// Forgets what `state` had selected, before its text is painted, unless the view holds on to that.
void reset_painted_selection(InlineState& state);

/// Whether this is a double or triple click, and the time to act on it.
bool is_multi_click(const MouseDownEvent& event, DispatchPhase phase);
/// Answers a triple click in a flow.
void select_paragraph(InlineHost& host, const LineBox& paragraph);

}  // namespace quorbin::tamsi::base::text
