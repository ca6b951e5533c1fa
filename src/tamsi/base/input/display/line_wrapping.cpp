#include "tamsi/base/input/display/line_wrapping.h"

#include "platform/text/text_system.h"
#include "support/utf8.h"
#include "tamsi/base/input/display/row_breaks.h"
#include "tamsi/base/input/display/tab_stops.h"

#include <algorithm>
#include <numeric>
#include <ranges>

namespace quorbin::tamsi::base::input {

namespace {

constexpr size_t deepest_indent = 256;
/// A line is read and measured in pieces of this size, so that a long one need never be taken whole.
constexpr size_t piece_bytes = 4096;
/// Past the rows of the edit, an edited line is read again in pieces of this size, since an edit mostly moves
/// a row or two.
constexpr size_t edited_piece_bytes = 512;
/// Mostly, the rows after an edit stop moving within a row or two.
constexpr size_t rows_before_larger_pieces = 2;
/// Keeps a row that fits exactly whole, also at the far end of a shaped piece, where positions are coarse.
constexpr double fit_tolerance = 0.01;

/// Where the row that starts `text` ends if it has room for `fitting` bytes. `boxes` are inline metrics, and
/// `text` is at `start` among them. No row ends in its first `kept` bytes while there is another place.
size_t row_end(std::string_view text, size_t start, size_t fitting, size_t kept,
               std::span<const InlineMetric> boxes) {
    size_t end = last_break_opportunity(text, kept, fitting).value_or(0);
    for (const InlineMetric& box : boxes) {
        const Range range = box.range - start;
        if (range.empty())
            continue;
        if (range.end <= fitting || range.start == 0)
            end = std::max(end, range.end);
        else if (range.start <= fitting)
            end = std::max(end, range.start);
    }
    return end > 0 ? end : forced_break(text, fitting);
}

}  // namespace

/// The width of any part of a piece of text, with tab stops that count from the start of that part.
class LineBreaker::LineWidths {
public:
    explicit LineWidths(double cell_width) : cell_width_(cell_width) {}
    LineWidths(std::span<const double> prefix_widths, std::vector<size_t> tab_offsets, double tab_width)
        : prefix_widths_(prefix_widths), tab_offsets_(std::move(tab_offsets)), tab_width_(tab_width) {}
    LineWidths(const PrefixWidths& cell_widths, std::vector<size_t> tab_offsets, double tab_width)
        : cell_widths_(&cell_widths), tab_offsets_(std::move(tab_offsets)), tab_width_(tab_width) {}

    double width(size_t from, size_t to) const {
        if (prefix_widths_.empty() && !cell_widths_)
            return double(to - from) * cell_width_;
        double x = 0;
        for (auto tab = std::ranges::lower_bound(tab_offsets_, from); tab != tab_offsets_.end() && *tab < to;
             ++tab) {
            x = next_tab_stop(x + prefix_width(*tab) - prefix_width(from), tab_width_);
            from = *tab + 1;
        }
        return x + prefix_width(to) - prefix_width(from);
    }

private:
    double prefix_width(size_t bytes) const {
        return cell_widths_ ? (*cell_widths_)(bytes) : prefix_widths_[bytes];
    }

    double cell_width_ = 0;
    std::span<const double> prefix_widths_;
    /// In a monospace font, in place of `prefix_widths_`.
    const PrefixWidths* cell_widths_ = nullptr;
    std::vector<size_t> tab_offsets_;
    double tab_width_ = 0;
};

/// Rows between two edits that started and may end as they did, moved by what the edits before them added.
struct LineBreaker::KeptBetweenEdits {
    const WrapRows* rows = nullptr;
    size_t first = 0;
    size_t last = 0;
    ptrdiff_t moved = 0;
    /// Where the later edit starts in the line as it is.
    size_t next_edit = 0;

    size_t start_of(size_t row) const { return offset_by((*rows)[row].start, moved); }
};

/// The rows of an edited line that are the same as before.
class LineBreaker::EarlierRows {
public:
    EarlierRows(const Earlier& earlier, size_t new_len)
        : earlier_(earlier), delta_(signed_diff(new_len, earlier.item.rows.len())) {
        ptrdiff_t moved = 0;
        for (size_t edit = 0; edit + 1 < earlier.edits.size(); ++edit) {
            moved += earlier.edits[edit].delta();
            const Range gap{earlier.edits[edit].range.end, earlier.edits[edit + 1].range.start};
            if (!gap.empty())
                gaps_.push_back({gap, moved});
        }
    }

    /// The last row that is mostly the same as before. Each row reads a little past what fits in it, which
    /// mostly ends early in the next row, so that the row before the one that the edit is a lookahead into
    /// mostly reads nothing of the edit.
    size_t first_row() const {
        const WrapRows& rows = earlier_.item.rows;
        return saturating_sub(rows.row_of(saturating_sub(earlier_.replaced.start, break_lookahead)), 1);
    }
    const WrapRows& rows() const { return earlier_.item.rows; }
    WidthRange width_range() const { return earlier_.item.width_range; }

    /// Whether a row that starts at `start` and has room for `fitting` bytes reads any byte of the edit. If
    /// one does not, neither does any earlier row that hangs as far: a row that starts earlier has no room
    /// for more than it.
    bool reaches_edit(size_t start, size_t fitting) const {
        return start + fitting + break_lookahead >= earlier_.replaced.start;
    }

    /// How much to read first of the line from `start`, a row before the edit: a little past the end of the
    /// row that the edit ends in, since mostly no break after it moves, but no more than a whole piece.
    size_t first_piece_bytes(size_t start) const {
        const WrapRows& rows = earlier_.item.rows;
        const size_t end = offset_by(rows[rows.row_of(earlier_.replaced.end)].end, delta_);
        return std::min(saturating_sub(end, start) + 2 * break_lookahead, piece_bytes);
    }

    /// Whether a break at `offset` lies after the edit.
    bool follows_edit(size_t offset) const { return offset_by(offset, -delta_) > earlier_.replaced.end; }

    /// If the last of `breaks` started a row before the edit too, all later ones do: appends them.
    bool append_after(WrapRows::Builder& breaks) const {
        if (!follows_edit(breaks.back()))
            return false;
        const WrapRows& rows = earlier_.item.rows;
        const size_t old_offset = offset_by(breaks.back(), -delta_);
        const size_t row = rows.row_of(old_offset);
        if (row == 0 || rows[row].start != old_offset)
            return false;
        breaks.append(rows, row, delta_);
        return true;
    }

    /// The rows that a break at `offset`, between two edits, starts as it did before them, if it does and
    /// there are a few of them before the later edit.
    std::optional<KeptBetweenEdits> between_edits(size_t offset) const {
        // Fewer are not worth measuring whether they stay.
        constexpr size_t fewest_rows = 2;
        const auto gap = std::ranges::upper_bound(
            gaps_, offset, {}, [](const Gap& gap) { return offset_by(gap.bytes.start, gap.moved); });
        if (gap == gaps_.begin() || offset >= offset_by(gap[-1].bytes.end, gap[-1].moved))
            return std::nullopt;
        const auto [bytes, moved] = gap[-1];
        const WrapRows& rows = earlier_.item.rows;
        const size_t row = rows.row_of(offset_by(offset, -moved));
        // As before the first edit, the last row that may stay is the one before the row that reads the edit.
        const size_t last = saturating_sub(rows.row_of(saturating_sub(bytes.end, break_lookahead)), 1);
        if (rows[row].start != offset_by(offset, -moved) || last < row + fewest_rows)
            return std::nullopt;
        return KeptBetweenEdits{&rows, row, last, moved, offset_by(bytes.end, moved)};
    }

private:
    /// Text between two edits, and how far the edits before it moved it.
    struct Gap {
        Range bytes;
        ptrdiff_t moved = 0;
    };

    const Earlier& earlier_;
    ptrdiff_t delta_;
    std::vector<Gap> gaps_;
};

void LineBreaker::set_settings(const WrapSettings& settings) {
    const bool is_measured =
        settings_.wrap_width && settings.font == settings_.font && settings.font_size == settings_.font_size;
    settings_ = settings;
    if (is_measured || !settings.wrap_width)
        return;
    space_width_ = text_system().advance(settings.font, settings.font_size, ' ');
    char_widths_.reset();
    if (const auto monospace = MonospaceWidths::cached(settings.font, settings.font_size))
        char_widths_.emplace(settings.font, settings.font_size, *monospace);
}

void LineBreaker::end_pass() {
    if (char_widths_)
        char_widths_->end_pass();
    if (advances_.capacity() > 2 * piece_bytes)
        advances_ = std::vector<double>();
    cell_widths_ = {};
}

/// `spans` are those that touch the text.
void LineBreaker::shape_advances(std::string_view text, size_t start, std::span<const FontSpan> spans) {
    std::vector<TextRun> runs;
    size_t covered = 0;
    for (const FontSpan& span : spans) {
        const Range range = (span.range - start).clamped_to({covered, text.size()});
        Font font = settings_.font;
        font.weight = span.weight.value_or(font.weight);
        font.style = span.style.value_or(font.style);
        runs.push_back({range.start - covered, settings_.font});
        runs.push_back({range.size(), font});
        covered = range.end;
    }
    const auto add_glyphs = [&](const GlyphLayout& layout) { add_glyph_advances(layout, advances_); };
    if (runs.empty())
        return add_glyphs(text_system().layout_uncached(text, settings_.font_size, settings_.font));
    runs.push_back({text.size() - covered, settings_.font});
    std::erase_if(runs, [](const TextRun& run) { return run.len == 0; });
    add_glyphs(*text_system().layout_line(text, settings_.font_size, runs));
}

/// The result lasts until the next call.
LineBreaker::LineWidths LineBreaker::measure(std::string_view text, size_t start, bool ends_line) {
    const Range piece = Range::sized(start, text.size());
    const auto boxes = inline_metrics.touching(piece);
    const auto spans = font_spans.touching(piece);
    const bool is_predictable = char_widths_ && spans.empty();
    if (is_predictable && boxes.empty() && is_plain_ascii(text))
        return LineWidths(char_widths_->cell_width());

    std::vector<size_t> tabs;
    const double tab_width = space_width_ * double(settings_.tab_size);
    for (size_t tab = text.find('\t'); tab < text.size() && tab_width > 0; tab = text.find('\t', tab + 1))
        tabs.push_back(tab);
    if (is_predictable && boxes.empty()) {
        // Without boxes, a monospace font's text is told by where its advances are not a cell, which in a
        // source of mostly ASCII are a few places a row.
        char_widths_->prepare_prefix_widths(text, cell_widths_);
        return {cell_widths_, std::move(tabs), tab_width};
    }

    advances_.resize(text.size() + 1);
    std::ranges::fill(advances_, 0);
    if (is_predictable)
        char_widths_->prepare_line(text, advances_);
    else
        shape_advances(text, start, spans);
    for (const InlineMetric& box : boxes) {
        const Range range = box.range.clamped_to(piece) - start;
        std::ranges::fill(std::span(advances_).subspan(range.start, range.size()), 0);
        if (piece.contains(box.range.start))
            advances_[range.start] += box.width;
        else if (ends_line && box.range == Range::at(piece.end))
            advances_[utf8::previous_boundary(text, text.size())] += box.width;
    }
    std::exclusive_scan(advances_.begin(), advances_.end(), advances_.begin(), 0.0);
    return {advances_, std::move(tabs), tab_width};
}

size_t LineBreaker::fitting(std::string_view rest, const LineWidths& widths, size_t from, double hang) const {
    const auto sizes = std::views::iota(size_t{1}, rest.size() + 1);
    return size_t(std::ranges::partition_point(sizes,
                                               [&](size_t bytes) {
                                                   return float(hang + widths.width(from, from + bytes) -
                                                                fit_tolerance) <= *settings_.wrap_width;
                                               }) -
                  sizes.begin());
}

size_t LineBreaker::first_row_fitting(const Line& line) {
    for (size_t piece_size = edited_piece_bytes;; piece_size *= 2) {
        const auto text = line.read(Range::sized(line.bytes.start, std::min(line.len, piece_size)));
        const bool ends_line = text.size() >= line.len;
        const size_t fits = fitting(text, measure(text, line.bytes.start, ends_line), 0, 0);
        if (ends_line || fits + break_lookahead <= text.size())
            return fits;
    }
}

LineItem LineBreaker::wrap_line_item(Range bytes, Reader read, std::optional<Earlier> earlier) {
    if (!settings_.wrap_width || bytes.empty())
        return {WrapRows(bytes.size())};

    // The CR of a CR LF is never the reason for a row.
    const size_t len = bytes.size() - (read({bytes.end - 1, bytes.end}).ends_with('\r') ? 1 : 0);
    size_t indent = 0;
    if (settings_.wrapping_indent) {
        const auto head = read(Range::sized(bytes.start, std::min(len, deepest_indent)));
        indent = std::min({head.find_first_not_of(' '), head.size(), deepest_indent});
    }
    const Line line{bytes, len, indent, read};

    // A line of a paragraph, soft wrapped in a few rows, is also measured again only around its edits: a
    // Replace All touches hundreds of them.
    if (earlier && earlier->item.indent == indent && bytes.size() > edited_piece_bytes) {
        const EarlierRows kept(*earlier, bytes.size());
        size_t first = kept.first_row();
        // The first row hangs by nothing, so it may have room for more than the rows after it.
        if (first > 0 && indent > 0 && kept.reaches_edit(0, first_row_fitting(line)))
            first = 0;
        for (;; --first) {
            if (auto item = wrap_rows(line, &kept, first))
                return std::move(*item);
        }
    }
    return *wrap_rows(line, nullptr, 0);
}

std::optional<LineItem> LineBreaker::wrap_rows(const Line& line, const EarlierRows* kept, size_t first) {
    WrapRows::Builder breaks;
    WidthRange width_range;
    if (kept) {
        breaks = WrapRows::Builder(kept->rows(), first);
        width_range = kept->width_range();
    }

    const size_t first_start = breaks.empty() ? 0 : breaks.back();
    size_t row = first_start;
    // The breaks after the edit that are not where they were. Rows that go on moving are read in ever larger
    // pieces, as on a first wrapping, rather than a few at a time.
    size_t moved_breaks = 0;
    // The rows between two edits that stay if the last of them, where the line is read from, does.
    std::optional<KeptBetweenEdits> kept_rows;
    // The start of an edit before which no rows could be kept.
    size_t unkept_before = 0;
    size_t piece_size = kept ? edited_piece_bytes : piece_bytes;
    for (size_t size = kept ? kept->first_piece_bytes(row) : piece_size; row < line.len; size = piece_size) {
        const size_t piece = row;
        const auto text = line.read(Range{piece, std::min(line.len, piece + size)} + line.bytes.start);
        const bool ends_line = piece + text.size() >= line.len;
        const LineWidths widths = measure(text, line.bytes.start + piece, ends_line);

        while (row < piece + text.size()) {
            const size_t from = row - piece;
            const auto rest = slice_from(text, from);
            const double hang = row == 0 ? 0 : space_width_ * double(line.indent);
            const size_t fits = fitting(rest, widths, from, hang);
            if (!ends_line && fits + break_lookahead > rest.size())
                break;
            if (kept && row == first_start && first > 0) {
                if (kept->reaches_edit(row, fits))
                    return std::nullopt;
                // Nothing that this row reads has changed, so neither has where it ends.
                row = kept->rows()[first + 1].start;
                breaks.push_back(uint32_t(row));
                continue;
            }
            if (const auto between = std::exchange(kept_rows, std::nullopt)) {
                // A row that starts earlier hangs as far and has no room for more, so it reads no further:
                // if the last of the rows does not read the next edit, none of them does.
                if (row + fits + break_lookahead >= between->next_edit) {
                    // The rows after the first would mostly fail in the same way.
                    unkept_before = between->next_edit;
                    row = between->start_of(between->first);
                    break;
                }
                for (size_t kept_row = between->first + 1; kept_row <= between->last; ++kept_row)
                    breaks.push_back(uint32_t(between->start_of(kept_row)));
            }

            const auto needed = [&](size_t bytes) {
                return float(hang + widths.width(from, from + bytes) - fit_tolerance);
            };
            size_t size = fits;
            if (fits < rest.size()) {
                const size_t start = line.bytes.start + row;
                size = row_end(rest, start, fits, row == 0 ? line.indent : 0,
                               inline_metrics.touching(Range::sized(start, fits)));
                width_range.hi = std::min(width_range.hi, needed(fits + 1));
            }
            if (size <= fits)
                width_range.lo = std::max(width_range.lo, needed(size));
            row += size;
            if (row >= line.len)
                break;
            breaks.push_back(uint32_t(row));
            if (kept && kept->append_after(breaks)) {
                row = line.len;
            } else if (kept && kept->follows_edit(row)) {
                ++moved_breaks;
            } else if (const auto between = kept ? kept->between_edits(row) : std::nullopt;
                       between && between->next_edit != unkept_before) {
                // The line is read again from the last row that may stay, which tells whether the rows up
                // to it do, and goes on into the next edit.
                kept_rows = between;
                row = between->start_of(between->last);
                moved_breaks = 0;
                piece_size = edited_piece_bytes;
                break;
            }
        }
        if (row == piece)
            piece_size = std::max(piece_size, 2 * size);
        else if (moved_breaks >= rows_before_larger_pieces)
            piece_size = std::max(piece_size, std::min(2 * piece_size, piece_bytes));
    }
    const auto hanging = uint32_t(breaks.empty() ? 0 : line.indent);
    return LineItem{std::move(breaks).finish(line.bytes.size()), width_range, hanging};
}

}  // namespace quorbin::tamsi::base::input
