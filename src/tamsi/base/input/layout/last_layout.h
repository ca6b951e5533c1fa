#pragma once

#include "tamsi/base/input/display/line_layout.h"
#include "tamsi/base/input/layout/gutter_layout.h"

namespace quorbin::tamsi::base::input {

/// A buffer line that was laid out. From the top down it has a spacer, its rows, the rows of an inline
/// completion, and another spacer.
struct VisibleLine {
    size_t line = 0;
    /// Where it starts in the text.
    size_t start = 0;
    /// The display row of its first row, and the top of that.
    size_t display_row = 0;
    float top = 0;
    float spacer_above = 0;
    float completion_height = 0;
    float spacer_below = 0;
    LineLayout layout;

    Range bytes() const { return Range::sized(start, layout.len()); }
    float bottom() const { return top + layout.height(); }
    float block_bottom() const { return bottom() + completion_height + spacer_below; }
};

struct RowHit {
    const VisibleLine* line = nullptr;
    bool in_spacer = false;
};

/// What the last frame of an input laid out. Positions are relative to `InputDisplay::last_bounds`; those of
/// a `LineLayout` start at `text_x` and its line's `top`. All offsets are the buffer's, also when it is
/// masked.
struct LastLayout {
    /// Ascending, without those that are hidden in folds, and never empty.
    std::vector<VisibleLine> lines;
    /// None without soft wrapping.
    std::optional<float> wrap_width;
    /// In the window.
    std::optional<Bounds> active_caret_bounds;
    GutterLayout gutter;
    float text_x = 0;
    float text_viewport_width = 0;
    float line_height = 0;
    float space_width = 0;
    TextAlign text_align = TextAlign::Left;
    /// That of the text that was laid out.
    uint64_t text_generation = 0;

    Range buffer_line_range() const { return {lines.front().line, lines.back().line + 1}; }
    Range visible_byte_range() const { return {lines.front().start, lines.back().bytes().end}; }

    /// Both are null for a line that was not laid out.
    const VisibleLine* line(size_t buffer_line) const;
    const VisibleLine* line_of_offset(size_t offset) const;
    /// The line whose rows or spacers are at `y`.
    std::optional<RowHit> row_at(float y) const;
    /// The top of a caret at `offset`, if its line was laid out.
    std::optional<Point> position_for_offset(size_t offset, Affinity affinity = Affinity::RowStart) const;
    /// The top of any display row, seen or not.
    float row_top(size_t display_row) const;
};

}  // namespace quorbin::tamsi::base::input
