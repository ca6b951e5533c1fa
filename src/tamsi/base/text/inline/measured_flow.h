#pragma once

#include "platform/text/shaped_line.h"
#include "support/bidi.h"
#include "support/function_ref.h"
#include "support/shared_string.h"
#include "tamsi/base/text/inline/highlight.h"
#include "tamsi/base/text/model/mark.h"

#include <variant>

// All that the lines of a flow depend on. In a flow's own offsets, an object or an image is one byte long.

namespace quorbin::tamsi::base::text {

struct MeasuredText {
    SharedString text;
    SharedRanges<InlineHighlight> highlights;

    bool operator==(const MeasuredText&) const = default;
};

struct MeasuredObject {
    Size size;
    float baseline = 0;
    /// Whether it is scaled down to fit a line, as one that is shown as text is.
    bool shrinks = false;

    bool operator==(const MeasuredObject&) const = default;
};

struct MeasuredImage {
    Size size;
    VerticalAlign align = VerticalAlign::Baseline;

    bool operator==(const MeasuredImage&) const = default;
};

using MeasureItem = std::variant<MeasuredText, MeasuredObject, MeasuredImage>;

/// A label at the start of a flow, as a list item draws its own: it stands in a column before the flow's
/// start, its end and the blanks after it against the text, and a label wider than the column pushes the text
/// of the first line only.
struct FlowLabel {
    /// In the flow's offsets.
    size_t end = 0;
    float column = 0;

    bool operator==(const FlowLabel&) const = default;
};

struct MeasuredFlow {
    std::vector<MeasureItem> items;
    TextStyle style;
    float rem_size = 16;
    float scale_factor = 1;
    /// The room that the flow's first line leaves free at its start, for a heading run in before it.
    float first_line_indent = 0;
    /// That of every line, where the first letter of the text does not settle it.
    std::optional<bidi::Direction> direction;
    std::optional<FlowLabel> label;

    bool operator==(const MeasuredFlow&) const = default;
};

/// Makes a flow item by item beside the one measured last, copying nothing while the two stay alike: a flow
/// that no edit reached costs one look at each of its items, not a flow made anew and then found equal.
class FlowMeasure {
public:
    /// `flow` has all but its items, of which there are about `count`.
    FlowMeasure(const MeasuredFlow& last, MeasuredFlow flow, size_t count);

    void add(MeasureItem item);
    /// None where it is equal to the last.
    std::optional<MeasuredFlow> finish() &&;

private:
    /// From here on, the items are the flow's own.
    void part();

    const MeasuredFlow& last_;
    MeasuredFlow flow_;
    size_t count_;
    /// While none is the flow's own, how many of the first items are equal to the last flow's.
    size_t alike_ = 0;
    bool apart_;
};

/// Where two flows differ, in their own offsets: the later one has [start, new_end) where the earlier one had
/// [start, old_end). Their other bytes, and what each looks like, are the same.
struct FlowChange {
    size_t start = 0;
    size_t old_end = 0;
    size_t new_end = 0;

    std::ptrdiff_t growth() const {
        return static_cast<std::ptrdiff_t>(new_end) - static_cast<std::ptrdiff_t>(old_end);
    }
};

/// None where they differ in more than their items, or not at all.
std::optional<FlowChange> change_between(const MeasuredFlow& before, const MeasuredFlow& after);

/// Where each item of `flow` begins, and the flow's end.
std::vector<size_t> item_starts(const MeasuredFlow& flow);

/// Text of one item in one size, shaped as a line.
struct ShapedSpan {
    ShapedLine line;
    /// Counted from its start.
    HighlightRuns highlights;
    /// Null unless it is code.
    std::shared_ptr<const Style> code_box;
    Edges insets;
};

/// A flow's items by their offsets, with its objects and images fitted to a width.
class FlowItems {
public:
    /// An object or an image, or some of a text in one size.
    struct Piece {
        size_t index;
        const MeasureItem& item;
        /// Where the item begins in the flow.
        size_t item_start;
        /// In the item.
        Range range;
        float font_size;
        /// Whether it stands in a run of that direction. Without letters of its own it could not tell.
        bool right_to_left = false;
    };

    FlowItems(MeasuredFlow flow, std::optional<float> width_limit);

    /// With its objects and images fitted.
    const MeasuredFlow& flow() const { return flow_; }
    size_t length() const { return offsets_.back(); }
    /// What `item_starts` gives for the flow.
    std::span<const size_t> item_starts() const { return offsets_; }
    /// Less than none where a label stands before the first line.
    float first_line_indent() const { return first_line_indent_; }
    /// The stretches between line feeds.
    std::vector<Range> paragraphs() const;
    void for_each_piece(Range range, FunctionRef<void(const Piece&)> visit) const;
    /// That of every line: the flow is one paragraph, whose first letter settles it, whatever line feeds it
    /// holds. A line that begins with a word of the other direction orders its runs under it all the same.
    bidi::Direction direction() const { return direction_; }
    /// The runs of `line` from left to right.
    std::vector<bidi::Run> visual_runs(Range line) const;
    /// Whether some of the flow runs from right to left, so that a line may be more than one run.
    bool reorders() const { return paragraphs_.has_value(); }
    /// `piece` must be of a text. Without decorations, as for measuring, the line has none.
    ShapedSpan shape(const Piece& piece, bool decorated = true) const;

    enum class Side : std::uint8_t { Before, After };
    /// `offset`, or the end on that side of the stretch in a font family of its own that it lies inside: such
    /// a stretch is measured as a whole where it fits a line.
    size_t outside_own_font(size_t offset, Side side) const;

private:
    /// Of the flow's label and the blanks after it.
    float label_width() const;

    MeasuredFlow flow_;
    /// The start of each item, and the end of the last.
    std::vector<size_t> offsets_{0};
    /// The size factors of all items in one list, each in its item's offsets: those of item `i` are from
    /// `size_starts_[i]` to `size_starts_[i + 1]`. One list for the flow, as it is made again at every
    /// layout.
    RangedList<float> sizes_;
    std::vector<size_t> size_starts_{0};
    /// The flow as one text, an object as a neutral character, if some of it runs from right to left.
    std::optional<bidi::Paragraphs> paragraphs_;
    bidi::Direction direction_ = bidi::Direction::LeftToRight;
    float first_line_indent_ = 0;
};

}  // namespace quorbin::tamsi::base::text
