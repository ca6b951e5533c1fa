#pragma once

#include "support/bidi.h"
#include "tamsi/base/input/buffer/edit_shift.h"
#include "tamsi/base/input/features/document_colors.h"
#include "tamsi/base/input/layout/last_layout.h"

#include <array>

namespace quorbin::tamsi::base::input {

class InputBaseState;
struct Inlay;

/// What is shaped of lines that are too long to show whole.
struct ShapingWindow {
    Range display_rows;
    /// From the start of the text. None to shape unwrapped lines whole.
    std::optional<XRange> span;
};

/// The runs over some bytes of a text: a stretch of the text's runs, whose first and last may reach past
/// them.
class RunSlice {
public:
    /// `runs` overlap `bytes`, and the first starts at `start`.
    RunSlice(std::span<const TextRun> runs, size_t start, Range bytes)
        : runs_(runs), start_(start), bytes_(bytes) {}

    /// Whether the two are the same runs once cut to their bytes.
    bool operator==(const RunSlice& other) const;
    /// Replaces `runs` with these, each cut to the bytes.
    void cut(std::vector<TextRun>& runs) const;

private:
    std::span<const TextRun> runs_;
    size_t start_;
    Range bytes_;
};

/// Finds the runs of a stretch of text over the ranges of it that are asked for, mostly from left to right.
class RunCursor {
public:
    /// `runs` start at `start`, and must outlive the slices.
    void reset(std::span<const TextRun> runs, size_t start);
    RunSlice over(Range bytes);

private:
    std::span<const TextRun> runs_;
    size_t first_start_ = 0;
    /// The first run that ends after the range asked for last, and where it starts.
    size_t next_ = 0;
    size_t next_start_ = 0;
};

/// Turns the text of an input into glyphs and colours, for one frame.
class LineShaper {
public:
    LineShaper(InputBaseState& state, const TextStyle& style, float font_size);

    /// Gives each of `lines`, which know their rows, its shaped ones.
    void layout_lines(std::span<VisibleLine> lines, const ShapingWindow& window);
    /// Shapes again those of `lines` that show a part of a long line, if `span` needs other columns of it.
    void follow_window(std::span<VisibleLine> lines, XRange span);
    /// The swatches on those lines.
    const std::vector<ColorSwatch>& swatches() const { return swatches_; }

    /// The width of a line that is not laid out.
    float measure_line(size_t line);
    /// Empty unless the text is.
    std::vector<ShapedLine> layout_placeholder() const;
    /// One for each line of `text`.
    std::vector<ShapedLine> layout_inline_completion(std::string_view text) const;
    std::optional<WhitespaceIndicators> whitespace_indicators() const;

private:
    void layout_line(VisibleLine& line, const ShapingWindow& window);
    std::optional<InputLine> layout_window(const VisibleLine& line, XRange span);
    /// The bytes of `line` that show in `span`, if it has cells.
    std::optional<Range> window_bytes(const VisibleLine& line, XRange span);
    InputLine layout_row(Range bytes, bool ends_line);
    /// Whether the row is only text, so that its runs say all of how it looks.
    bool is_plain_row(Range bytes, bool ends_line) const;
    /// Finds the last frame's layout of `line`, whose rows `earlier_row` looks into.
    void find_earlier_line(const VisibleLine& line);
    /// The last frame's shaped row with the same text and runs as the bytes `row` of a line of `line_len`
    /// bytes at `line_start`, which `row_runs_` has the runs of.
    InputLine* earlier_row(size_t line_start, size_t line_len, Range row);
    /// Where `line` started in the text of the last frame's layout, as the edits since tell; `changed_` is
    /// known.
    size_t earlier_start_of(const VisibleLine& line) const;
    /// Whether an earlier row that took up the bytes `earlier` of the last frame's text holds what the bytes
    /// `now` hold, as the edits since tell.
    bool is_text_kept(Range earlier, Range now) const;
    /// Reads the rows that `layout_line` shapes some at a time, from the first that is asked for.
    std::string_view text_of(Range bytes);
    ShapedLine shape(Range bytes);
    ShapedLine shape(Range bytes, std::span<const TextRun> runs);
    ShapedLine shape_plain(std::string_view text, Hsla color, float scale = 1) const;
    std::vector<TextRun> runs_for_range(Range bytes) const;
    std::vector<Inlay> inlays_in(Range offsets) const;
    Hsla dimmed(Hsla color) const;

    InputBaseState& state_;
    TextStyle style_;
    float font_size_;
    /// The direction of the line being laid out, under which each of its rows is ordered; none where the
    /// first strong character of each piece decides.
    std::optional<bidi::Direction> base_;
    float tab_width_;
    /// Of the lines that are being shaped.
    std::vector<Highlight> styles_;
    std::vector<ColorSwatch> swatches_;
    std::string scratch_;
    /// The rows that `layout_line` shapes, and what is read of their text.
    Range rows_text_;
    Range read_;
    std::string_view read_text_;
    /// The runs of the rows that `layout_line` shapes, and those of the row being shaped.
    RunCursor row_runs_;
    std::vector<TextRun> cut_runs_;
    /// What changed in the text since the last frame's layout, if that is known.
    std::optional<EditShift> changed_;
    /// The last frame's layout of the line that `layout_line` shapes, if it has runs to compare with, and
    /// where the line started in that frame's text.
    LineLayout* earlier_ = nullptr;
    size_t earlier_start_ = 0;
    /// For a row at the same place and one as far from the end: where to look on from, and the runs there.
    std::array<size_t, 2> earlier_rows_{};
    std::array<RunCursor, 2> earlier_runs_;
    /// Which of those was found last.
    size_t earlier_kind_ = 0;
    /// Whether the runs of any row are those of a row of the earlier layout with the same text.
    bool runs_alike_ = false;
    std::string line_scratch_;
};

}  // namespace quorbin::tamsi::base::input
