#pragma once

#include "support/function_ref.h"
#include "support/shared_list.h"
#include "tamsi/base/selection/laid_out_text.h"
#include "tamsi/base/text/inline/measured_flow.h"

#include <span>

// Positions count from the top left corner of the flow, with every line aligned left; those of a line's
// fragments from the top of their line, so that a line moved up or down keeps them.

namespace quorbin::tamsi::base::text {

struct CodeBox {
    std::shared_ptr<const Style> style;
    Bounds bounds;
};

/// An object, an image, or what one line has of a text in one size.
struct PositionedFragment {
    size_t item = 0;
    /// In the item.
    Range range;
    Bounds bounds;
    /// Inside `bounds` by the padding of its code box.
    std::optional<LaidOutText> text;
    std::optional<CodeBox> code_box;
    bool right_to_left = false;
};

/// The fragments of one line, which the layouts of a flow before and after an edit share where the edit left
/// the line as it was: a line is copied whole without copying each of its texts.
using LineFragments = SharedList<PositionedFragment>;

struct FlowLine {
    /// In the flow's offsets.
    Range range;
    /// Without the spaces at its end.
    Bounds bounds;
    /// From its top.
    float baseline = 0;
    /// In the order of the items, which in right-to-left text is not that of their places.
    LineFragments fragments;
    /// That of its paragraph.
    bidi::Direction direction = bidi::Direction::LeftToRight;
    /// From left to right, in the flow's offsets; none where the line is one run from left to right. The
    /// levels of a line are those of its whole paragraph, so an edit on another line may change them.
    std::vector<bidi::Run> runs;
};

struct InlineFlowLayout {
    std::optional<float> width_limit;
    /// None if the flow has neither text nor anything else.
    std::vector<FlowLine> lines;
    /// As wide as the widest line.
    Size size;
};

InlineFlowLayout layout_measured_flow(MeasuredFlow flow, std::optional<float> width_limit);

/// What `layout_measured_flow` gives for `flow`, from `before`, its layout of a flow that `change` made into
/// `flow`, whose items began at `starts_before`. The lines well before the change are kept, and those after
/// it once their breaks agree again, so that the work is about that of the lines changed.
InlineFlowLayout layout_changed_flow(MeasuredFlow flow, const InlineFlowLayout& before,
                                     std::span<const size_t> starts_before, const FlowChange& change);

/// The layouts of one flow at the last few widths. Where one at a width has a line as the one without a width
/// has it, the two share its fragments. A long flow laid out for the first time takes the lines it shares
/// with one of the long flows laid out lately: the two paragraphs that an Enter makes of one, and the one
/// that a Backspace makes of two, are laid out about the edit alone.
class FlowLayoutCache {
public:
    /// Drops the layouts unless `flow` equals the last one.
    void set_flow(MeasuredFlow flow);
    /// The last one set.
    const MeasuredFlow& flow() const { return *flow_; }
    std::shared_ptr<const InlineFlowLayout> layout(std::optional<float> width_limit);
    /// As above, where `fit` gives the sizes of the flow's objects in lines of the width, when those differ
    /// from their natural ones. It is called only when no layout of that width is kept.
    std::shared_ptr<const InlineFlowLayout> layout(std::optional<float> width_limit,
                                                   FunctionRef<void(MeasuredFlow& flow, float width)> fit);

private:
    /// The layouts of the flow before the last change, each of which the change's first layout of that width
    /// begins from.
    struct Before {
        std::vector<std::shared_ptr<const InlineFlowLayout>> layouts;
        std::vector<size_t> item_starts;
        FlowChange change;
    };

    InlineFlowLayout lay_out(MeasuredFlow flow, std::optional<float> width_limit);

    /// Shared with the long flows laid out lately, which a new flow may take lines from.
    std::shared_ptr<const MeasuredFlow> flow_ = std::make_shared<const MeasuredFlow>();
    /// The one used last is at the end.
    std::vector<std::shared_ptr<const InlineFlowLayout>> layouts_;
    std::optional<Before> before_;
};

}  // namespace quorbin::tamsi::base::text
