#pragma once

#include "tamsi/base/input/display/long_lines.h"

namespace quorbin::tamsi::base::input {

/// What a masked input shows for each character.
inline constexpr std::string_view mask_bullet = "•";

struct XRange {
    float left = 0;
    float right = 0;

    float width() const { return right - left; }
};

/// A stretch of a row: text, the label of an inlay, or a blank that something else is drawn in.
struct InlineFragment {
    /// Bytes of the row. Empty for an inlay.
    Range range;
    float x = 0;
    float width = 0;
    /// None for a blank.
    std::optional<ShapedLine> shaped;
    /// Whether a caret at an empty fragment stands before it.
    bool owns_start = false;
};

/// One laid-out row. Indexes are bytes of the buffer's text in the row, whatever is shown for them.
class InputLine {
public:
    InputLine() = default;
    explicit InputLine(ShapedLine shaped);

    /// `bullets` has one `mask_bullet` for each character of `text`.
    static InputLine masked(std::string_view text, ShapedLine bullets);
    /// A long line of which only the bytes `window` are shaped.
    static InputLine windowed(CellIndex cells, Range window, ShapedLine shaped);

    /// These add a fragment at the right end.
    void append_text(ShapedLine shaped);
    void append_blank(size_t len, float width);
    void append_inlay(ShapedLine label, bool owns_start);

    size_t len() const { return fragments_.empty() ? 0 : fragments_.back().range.end; }
    float width() const { return fragments_.empty() ? 0 : fragments_.back().x + fragments_.back().width; }
    std::span<const InlineFragment> fragments() const { return fragments_; }
    /// Whether the row is one fragment of shaped text, which shows the bytes as they are. Told without
    /// looking into the fragments.
    bool is_only_text() const {
        return fragments_.size() == 1 && starts_with_text_ && masked_ends_.empty() && !cells_;
    }
    /// The shaped bytes of a row that `windowed` made.
    std::optional<Range> window() const;

    float x_for_index(size_t index) const;
    /// From the leftmost to the rightmost of those characters.
    XRange x_range_for_chars(Range range) const;
    size_t closest_index_for_x(float x) const;
    /// The character under `x`; none beside the row.
    std::optional<size_t> index_for_x(float x) const;

    void paint_background(Scene& scene, Point origin, float line_height) const;
    void paint(Scene& scene, Point origin, float line_height) const;

private:
    size_t shaped_index(size_t index) const;
    size_t source_index(size_t shaped_index) const;

    std::vector<InlineFragment> fragments_;
    /// Places what lies in the blanks of a windowed row.
    std::optional<CellIndex> cells_;
    /// Where each character of a masked row ends.
    std::vector<size_t> masked_ends_;
    bool starts_with_text_ = false;
};

}  // namespace quorbin::tamsi::base::input
