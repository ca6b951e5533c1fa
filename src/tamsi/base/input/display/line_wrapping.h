#pragma once

#include "support/function_ref.h"
#include "tamsi/base/input/buffer/edit_shift.h"
#include "tamsi/base/input/display/char_widths.h"
#include "tamsi/base/input/display/span_list.h"
#include "tamsi/base/input/display/wrap_rows.h"

#include <limits>
#include <span>

namespace quorbin::tamsi::base::input {

/// All that decides where the lines of any text break.
struct WrapSettings {
    Font font;
    float font_size = 0;
    /// None for no soft wrapping.
    std::optional<float> wrap_width;
    size_t tab_size = 2;
    /// Whether later rows hang under the spaces that their line starts with.
    bool wrapping_indent = true;

    bool operator==(const WrapSettings&) const = default;
};

/// Text that is measured in a bolder or a slanted font.
struct FontSpan {
    Range range;
    std::optional<FontWeight> weight;
    std::optional<FontStyle> style;

    bool operator==(const FontSpan&) const = default;
};

/// Text that is measured as one unbreakable box. An empty range adds its width before the character at it.
struct InlineMetric {
    Range range;
    float width = 0;

    bool operator==(const InlineMetric&) const = default;
};

/// The wrap widths at which some rows stay as they are: from `lo` up to, but not including, `hi`.
struct WidthRange {
    float lo = std::numeric_limits<float>::lowest();
    float hi = std::numeric_limits<float>::max();

    bool contains(float width) const { return lo <= width && width < hi; }
    WidthRange intersect(WidthRange other) const { return {std::max(lo, other.lo), std::min(hi, other.hi)}; }
};

struct LineSummary {
    size_t buffer_rows = 0;
    size_t wrap_rows = 0;
    /// With a line feed after each line.
    size_t bytes = 0;
    size_t longest_len = 0;
    /// The first of the lines that have `longest_len` bytes.
    size_t longest_row = 0;
    WidthRange width_range;

    LineSummary& operator+=(const LineSummary& later) {
        if (later.longest_len > longest_len) {
            longest_len = later.longest_len;
            longest_row = buffer_rows + later.longest_row;
        }
        buffer_rows += later.buffer_rows;
        wrap_rows += later.wrap_rows;
        bytes += later.bytes;
        width_range = width_range.intersect(later.width_range);
        return *this;
    }
};

/// One wrapped buffer line.
struct LineItem {
    WrapRows rows;
    WidthRange width_range;
    /// How many leading spaces the rows after the first hang by.
    uint32_t indent = 0;

    LineSummary summary() const { return {1, rows.count(), rows.len() + 1, rows.len(), 0, width_range}; }
};

/// Breaks lines where Unicode allows it, and failing that between graphemes. Every row gets at least one
/// grapheme, and the spaces before a break count in the row that they end.
class LineBreaker {
public:
    /// Gives a range of the buffer, or a little more of it so as to end on a whole character.
    using Reader = FunctionRef<std::string_view(Range)>;

    /// A line as it was before the bytes `replaced` of it were edited, by `edits` in that order. Both are in
    /// offsets of the line as it was.
    struct Earlier {
        const LineItem& item;
        Range replaced;
        std::span<const EditShift> edits;
    };

    const WrapSettings& settings() const { return settings_; }
    void set_settings(const WrapSettings& settings);

    /// Both are in buffer offsets.
    SpanList<FontSpan> font_spans;
    SpanList<InlineMetric> inline_metrics;

    /// Wraps the line that takes up `bytes` of the buffer. With `earlier`, only the rows around the edit are
    /// read.
    LineItem wrap_line_item(Range bytes, Reader read, std::optional<Earlier> earlier = {});
    /// Frees what was kept for a run of lines.
    void end_pass();

private:
    class LineWidths;
    class EarlierRows;
    struct KeptBetweenEdits;
    /// A line to wrap.
    struct Line {
        Range bytes;
        /// Without a CR at the end.
        size_t len = 0;
        size_t indent = 0;
        Reader read;
    };

    /// Wraps `line` from row `first` of `kept`, or without it from the start. Row `first`, which lies before
    /// the edit, is only measured, to tell that what it reads ends before the edit. None if it does not, as
    /// the rows before it may then read into the edit too.
    std::optional<LineItem> wrap_rows(const Line& line, const EarlierRows* kept, size_t first);
    /// How many bytes fit in a row that starts at `from` and hangs by `hang`, among the rest of a piece.
    size_t fitting(std::string_view rest, const LineWidths& widths, size_t from, double hang) const;
    size_t first_row_fitting(const Line& line);
    LineWidths measure(std::string_view text, size_t start, bool ends_line);
    void shape_advances(std::string_view text, size_t start, std::span<const FontSpan> spans);

    WrapSettings settings_;
    float space_width_ = 0;
    /// Only for a monospace font.
    std::optional<CharWidths> char_widths_;
    std::vector<double> advances_;
    PrefixWidths cell_widths_;
};

}  // namespace quorbin::tamsi::base::input
