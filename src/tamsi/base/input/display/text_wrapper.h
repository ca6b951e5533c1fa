#pragma once

#include "tamsi/base/input/buffer/selections.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/display/line_wrapping.h"

namespace quorbin::tamsi::base::input {

/// A place among the wrapped rows.
struct DisplayPoint {
    /// Counted from the start of the text, whatever is folded.
    size_t row = 0;
    /// Counted from the start of the buffer line.
    size_t line_row = 0;
    /// Bytes from the start of the row.
    size_t column = 0;

    bool operator==(const DisplayPoint&) const = default;
};

/// The lines whose rows a wrapper has kept over a stretch of changes: a run at the start and one at the end.
/// The lines between may have new rows; when nothing changed, both runs hold every line.
struct KeptRows {
    size_t leading = 0;
    size_t trailing = 0;
    /// The number of lines when the stretch began.
    size_t line_count = 0;
};

/// Turns buffer lines into wrap rows. Queries take logarithmic time, and a change wraps only the lines that
/// it touches. Nothing is measured until there is a wrap width.
class TextWrapper {
public:
    TextWrapper();

    const Rope& text() const { return text_; }
    const WrapSettings& settings() const { return breaker_.settings(); }
    const SpanList<FontSpan>& font_spans() const { return breaker_.font_spans; }
    const SpanList<InlineMetric>& inline_metrics() const { return breaker_.inline_metrics; }
    /// Grows whenever rows are replaced.
    uint64_t version() const { return version_; }
    /// How many lines have been wrapped so far.
    size_t lines_wrapped() const { return lines_wrapped_; }
    /// The lines whose rows stayed since the last call, which starts a new stretch.
    KeptRows take_kept_rows();

    /// Starts over with `text`, without font spans and inline metrics.
    void reset(Rope text, const WrapSettings& settings);
    /// A new width alone, with `first` given, wraps at once only the lines among `first` that the width
    /// changes; the others keep the rows of the width they were wrapped at, and every row count
    /// after them, until `rewrap_stale` or `settle` reaches them. Edits and new spans wrap what they touch at
    /// the new width meanwhile.
    void set_settings(const WrapSettings& settings, std::optional<Range> first = {});
    /// Whether some lines still have the rows of an earlier width.
    bool has_stale_rows() const;
    /// Wraps the next `lines` lines from the first with the rows of an earlier width.
    void rewrap_stale(size_t lines);
    /// Wraps those among `lines` that have the rows of an earlier width.
    void rewrap_stale_among(Range lines);
    /// Wraps every line that has the rows of an earlier width.
    void settle();
    /// Both lists are ascending and without overlaps. They follow later edits.
    void set_font_spans(std::vector<FontSpan> spans);
    void set_inline_metrics(std::vector<InlineMetric> metrics);
    /// Replaces the inline metrics that touch `bytes`, as `SpanList::touching_indexes` finds them.
    void replace_inline_metrics(Range bytes, std::vector<InlineMetric> metrics);
    /// Replaces the font spans with the given indexes, as `SpanList::splice` does.
    void replace_font_spans(Range indexes, std::vector<FontSpan> spans);
    /// `batch` must start from this text.
    void update_batch(const EditBatch& batch) { update_batch(batch, batch.points()); }
    /// The same, with the batch's `points()`. A batch that edits many lines, as a Replace All does, wraps at
    /// once only those of them among `wrapped_at_once`, counted in the lines as they were, when that is
    /// given: the others keep their rows, moved along with the edits, as rows of an earlier width that
    /// `rewrap_stale` or `settle` wraps later.
    void update_batch(const EditBatch& batch, const BatchPoints& points,
                      std::optional<Range> wrapped_at_once = {});

    size_t line_count() const { return items_.size(); }
    size_t row_count() const { return items_.summary().wrap_rows; }
    /// By bytes.
    size_t longest_line() const { return items_.summary().longest_row; }
    /// A line past the end counts as the last.
    const LineItem& item(size_t line) const { return items_[std::min(line, line_count() - 1)]; }
    /// The item of `line` with the sums of those before it.
    SumTree<LineItem>::Cursor cursor_at(size_t line) const { return items_.cursor_at(line); }

    DisplayPoint offset_to_display_point(size_t offset, Affinity affinity = Affinity::RowStart) const;
    /// Reads only `row` and `column`, and stops at the end of the row.
    size_t display_point_to_offset(DisplayPoint point) const;
    /// The bytes of a wrap row in the text; for one past the last, the empty range at its end.
    Range row_range(size_t row) const;
    size_t wrap_row_to_buffer_line(size_t row) const;
    /// Empty for a line past the last.
    Range buffer_line_to_wrap_row_range(size_t line) const;

private:
    enum class RewrapMode { Reset, ReuseWidth };

    std::vector<LineItem> wrap_lines(Range lines, RewrapMode mode = RewrapMode::Reset);
    /// `bytes` are those of the line in the text.
    /// A line that crosses pieces of the text is copied into `scratch`.
    LineItem wrap_edited_line(Range bytes, LineBreaker::Earlier earlier, std::string& scratch);
    void rewrap_all(RewrapMode mode);
    void rewrap_ranges(std::vector<Range> changed);
    void rewrap_stale_rows(float wrap_width);
    bool is_stale(const LineItem& item) const;
    void end_pass();
    void replace_items(Range lines, std::vector<LineItem> items);
    /// The same for many runs of lines, which ascend and count in the lines as they are now.
    void replace_items(std::vector<SumTree<LineItem>::Splice> splices);

    Rope text_;
    LineBreaker breaker_;
    SumTree<LineItem> items_;
    uint64_t version_ = 0;
    size_t lines_wrapped_ = 0;
    KeptRows kept_;
};

}  // namespace quorbin::tamsi::base::input
