#include "tamsi/base/input/display/text_wrapper.h"

#include "support/utf8.h"
#include "tamsi/base/input/display/edit_map.h"

#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

/// When more than one line in so many is stale, one pass over all is quicker than replacing them one by one.
constexpr size_t lines_per_stale_line = 64;
/// A batch that edits fewer lines wraps all of them at once, wherever they are.
constexpr size_t fewest_lines_left_for_later = 16;

/// Rows that tell no width: those of a line left for later.
constexpr WidthRange no_width{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};

/// Edits on neighbouring lines, which are wrapped together.
struct EditGroup {
    Range old_lines;
    Range new_lines;
    Range old_bytes;
    /// Where `old_bytes` start in their line.
    size_t old_column = 0;
    /// Where the new text of the first edit starts.
    size_t new_start = 0;
    /// How many bytes the edits add, less how many they take away.
    ptrdiff_t growth = 0;
    /// Which of the batch's edits the group holds.
    Range edits;
};

Range lines_of(const Rope& text, Range bytes) {
    return {text.offset_to_row(bytes.start), text.offset_to_row(bytes.end) + 1};
}

Range lines_of(RangePoints points) {
    return {points.start.row, points.end.row + 1};
}

std::vector<EditGroup> group_edits(const EditBatch& batch, const BatchPoints& points) {
    std::vector<EditGroup> groups;
    ptrdiff_t moved = 0;
    for (size_t index = 0; index < batch.shifts.size(); ++index) {
        const EditShift& shift = batch.shifts[index];
        const EditGroup next{lines_of(points.replaced[index]),
                             lines_of(points.inserted[index]),
                             shift.range,
                             points.replaced[index].start.column,
                             offset_by(shift.range.start, moved),
                             shift.delta(),
                             Range::sized(index, 1)};
        moved += shift.delta();
        // Edits of neighbouring lines are wrapped apart: each line's rows then follow its own edits.
        if (groups.empty() || groups.back().old_lines.end <= next.old_lines.start) {
            groups.push_back(next);
        } else {
            EditGroup& last = groups.back();
            last.old_lines = last.old_lines.hull(next.old_lines);
            last.new_lines = last.new_lines.hull(next.new_lines);
            last.old_bytes = last.old_bytes.hull(next.old_bytes);
            last.growth += next.growth;
            last.edits = last.edits.hull(next.edits);
        }
    }
    return groups;
}

/// The rows of a line of `len` bytes after `edits`, which ascend and count in the line as it was, where each
/// row starts as it did, moved by the edits before it; one that started inside an edit starts where the
/// edit's new text does.
WrapRows moved_rows(const WrapRows& rows, size_t len, std::span<const EditShift> edits) {
    const RowBounds bounds = rows.bounds({0, rows.count()});
    WrapRows::Builder breaks;
    auto edit = edits.begin();
    ptrdiff_t moved = 0;
    for (size_t row = 1; row < rows.count(); ++row) {
        const size_t start = bounds[row].start;
        for (; edit != edits.end() && edit->range.end <= start; ++edit)
            moved += edit->delta();
        const size_t in_new_text =
            edit != edits.end() && edit->range.start < start ? edit->range.start : start;
        const size_t at = offset_by(in_new_text, moved);
        if (at > (breaks.empty() ? 0 : breaks.back()) && at < len)
            breaks.push_back(uint32_t(at));
    }
    return std::move(breaks).finish(len);
}

/// Calls `visit(start, text)` for each line in `bytes`. Only a line that crosses chunks is copied.
void for_each_line(const Rope& text, Range bytes, FunctionRef<void(size_t, std::string_view)> visit) {
    std::string pending;
    size_t start = bytes.start;
    for (std::string_view chunk : text.chunks(bytes)) {
        for (size_t end = 0; (end = chunk.find('\n')) != std::string_view::npos;
             chunk.remove_prefix(end + 1)) {
            const std::string_view line =
                pending.empty() ? chunk.substr(0, end) : pending.append(chunk, 0, end);
            visit(start, line);
            start += line.size() + 1;
            pending.clear();
        }
        pending += chunk;
    }
    visit(start, pending);
}

/// The ranges of the entries that only one of two ascending lists has.
template <typename Span>
std::vector<Range> differences(std::span<const Span> before, std::span<const Span> after) {
    std::vector<Range> ranges;
    auto a = before.begin();
    auto b = after.begin();
    while (a != before.end() || b != after.end()) {
        if (a != before.end() && b != after.end() && *a == *b) {
            ++a;
            ++b;
        } else if (b == after.end() || (a != before.end() && a->range.start <= b->range.start)) {
            ranges.push_back(a++->range);
        } else {
            ranges.push_back(b++->range);
        }
    }
    return ranges;
}

}  // namespace

TextWrapper::TextWrapper() : items_(std::vector<LineItem>(1, LineItem{WrapRows()})) {}

std::vector<LineItem> TextWrapper::wrap_lines(Range lines, RewrapMode mode) {
    std::vector<LineItem> items;
    items.reserve(lines.size());
    const Range bytes{text_.line_start_offset(lines.start), text_.line_end_offset(lines.end - 1)};
    auto old = items_.cursor_at(lines.start);
    for_each_line(text_, bytes, [&](size_t start, std::string_view line) {
        const auto read = [&](Range range) {
            return slice(line, {range.start - start, utf8::ceil_boundary(line, range.end - start)});
        };
        if (mode == RewrapMode::ReuseWidth && old->width_range.contains(*settings().wrap_width)) {
            items.push_back(*old);
        } else {
            items.push_back(breaker_.wrap_line_item(Range::sized(start, line.size()), read));
            ++lines_wrapped_;
        }
        if (mode == RewrapMode::ReuseWidth)
            ++old;
    });
    return items;
}

LineItem TextWrapper::wrap_edited_line(Range bytes, LineBreaker::Earlier earlier, std::string& scratch) {
    // Most lines are read in a few pieces around each edit, and finding each piece in the text costs more
    // than taking the line once; a very long one is still never taken whole.
    constexpr size_t longest_taken_whole = 64 << 10;
    ++lines_wrapped_;
    if (bytes.size() <= longest_taken_whole) {
        const std::string_view line = text_.view(bytes, scratch);
        const auto read = [&](Range range) {
            return slice(line,
                         {range.start - bytes.start, utf8::ceil_boundary(line, range.end - bytes.start)});
        };
        return breaker_.wrap_line_item(bytes, read, earlier);
    }
    const auto read = [&](Range range) {
        return text_.view({range.start, text_.clip_offset(range.end, Bias::Right)}, scratch);
    };
    return breaker_.wrap_line_item(bytes, read, earlier);
}

void TextWrapper::end_pass() {
    breaker_.end_pass();
    ++version_;
}

void TextWrapper::rewrap_all(RewrapMode mode) {
    items_ = SumTree(wrap_lines({0, text_.lines_len()}, mode));
    kept_.leading = kept_.trailing = 0;
    end_pass();
}

void TextWrapper::replace_items(Range lines, std::vector<LineItem> items) {
    kept_.leading = std::min(kept_.leading, lines.start);
    kept_.trailing = std::min(kept_.trailing, line_count() - lines.end);
    items_.splice(lines, std::move(items));
}

void TextWrapper::replace_items(std::vector<SumTree<LineItem>::Splice> splices) {
    if (splices.empty())
        return;
    kept_.leading = std::min(kept_.leading, splices.front().indexes.start);
    kept_.trailing = std::min(kept_.trailing, line_count() - splices.back().indexes.end);
    items_.splice(std::move(splices));
}

KeptRows TextWrapper::take_kept_rows() {
    return std::exchange(kept_, {line_count(), line_count(), line_count()});
}

void TextWrapper::reset(Rope text, const WrapSettings& settings) {
    text_ = std::move(text);
    breaker_.font_spans = {};
    breaker_.inline_metrics = {};
    breaker_.set_settings(settings);
    rewrap_all(RewrapMode::Reset);
}

void TextWrapper::set_settings(const WrapSettings& settings, std::optional<Range> first) {
    WrapSettings old = breaker_.settings();
    if (old == settings)
        return;
    breaker_.set_settings(settings);
    if (!old.wrap_width && !settings.wrap_width)
        return end_pass();
    const bool wraps_throughout = old.wrap_width && settings.wrap_width;
    old.wrap_width = settings.wrap_width;
    if (!wraps_throughout || old != settings)
        return rewrap_all(RewrapMode::Reset);
    if (!first)
        return rewrap_stale_rows(*settings.wrap_width);
    rewrap_stale_among(*first);
}

bool TextWrapper::is_stale(const LineItem& item) const {
    return settings().wrap_width && !item.width_range.contains(*settings().wrap_width);
}

bool TextWrapper::has_stale_rows() const {
    return settings().wrap_width && !items_.summary().width_range.contains(*settings().wrap_width);
}

void TextWrapper::rewrap_stale(size_t lines) {
    if (!has_stale_rows())
        return;
    const float width = *settings().wrap_width;
    const auto line =
        items_.find(0, [&](const LineSummary& lines) { return !lines.width_range.contains(width); });
    const Range run = Range::sized(line.index(), lines).clamped_to({0, line_count()});
    replace_items(run, wrap_lines(run, RewrapMode::ReuseWidth));
    end_pass();
}

void TextWrapper::rewrap_stale_among(Range lines) {
    if (!has_stale_rows())
        return;
    const float width = *settings().wrap_width;
    lines = lines.clamped_to({0, line_count()});
    const auto stale = items_.find(
        lines.start, [&](const LineSummary& lines) { return !lines.width_range.contains(width); });
    if (!stale || stale.index() >= lines.end)
        return;
    lines.start = stale.index();
    replace_items(lines, wrap_lines(lines, RewrapMode::ReuseWidth));
    end_pass();
}

void TextWrapper::settle() {
    if (has_stale_rows())
        rewrap_stale_rows(*settings().wrap_width);
}

void TextWrapper::rewrap_stale_rows(float wrap_width) {
    const auto is_stale = [&](const LineSummary& lines) { return !lines.width_range.contains(wrap_width); };
    std::vector<Range> stale;
    for (auto line = items_.find(0, is_stale); line; line = items_.find(line.index() + 1, is_stale)) {
        if (stale.size() >= line_count() / lines_per_stale_line)
            return rewrap_all(RewrapMode::ReuseWidth);
        stale.push_back(Range::at(line.before().bytes));
    }
    rewrap_ranges(std::move(stale));
}

/// Wraps the lines that some byte ranges touch.
void TextWrapper::rewrap_ranges(std::vector<Range> changed) {
    if (changed.empty() || !settings().wrap_width)
        return;
    std::ranges::sort(changed);
    size_t done = 0;
    for (const Range bytes : changed) {
        const Range lines = lines_of(text_, bytes).clamped_to({done, line_count()});
        if (!lines.empty())
            replace_items(lines, wrap_lines(lines));
        done = lines.end;
    }
    end_pass();
}

void TextWrapper::set_font_spans(std::vector<FontSpan> spans) {
    replace_font_spans({0, breaker_.font_spans.size()}, std::move(spans));
}

void TextWrapper::replace_font_spans(Range indexes, std::vector<FontSpan> spans) {
    // An empty span changes no font, and no edit could move it.
    std::erase_if(spans, [](const FontSpan& span) { return span.range.empty(); });
    const std::vector<FontSpan> replaced = breaker_.font_spans.slice(indexes);
    std::vector<Range> changed = differences<FontSpan>(replaced, spans);
    breaker_.font_spans.splice(indexes, std::move(spans));
    rewrap_ranges(std::move(changed));
}

void TextWrapper::set_inline_metrics(std::vector<InlineMetric> metrics) {
    std::vector<Range> changed = differences<InlineMetric>(breaker_.inline_metrics.list(), metrics);
    breaker_.inline_metrics = SpanList(std::move(metrics));
    rewrap_ranges(std::move(changed));
}

void TextWrapper::replace_inline_metrics(Range bytes, std::vector<InlineMetric> metrics) {
    const Range indexes = breaker_.inline_metrics.touching_indexes(bytes);
    std::vector<Range> changed = differences<InlineMetric>(breaker_.inline_metrics.slice(indexes), metrics);
    breaker_.inline_metrics.splice(indexes, std::move(metrics));
    rewrap_ranges(std::move(changed));
}

void TextWrapper::update_batch(const EditBatch& batch, const BatchPoints& points,
                               std::optional<Range> wrapped_at_once) {
    const EditMap edits(batch.shifts);
    breaker_.font_spans.adjust_for_edits(edits, [&](Range range) -> std::optional<Range> {
        range = edits.adjust_range_for_edits(range);
        return range.empty() ? std::nullopt : std::optional(range);
    });
    const bool lost_metrics = breaker_.inline_metrics.adjust_for_edits(edits, [&](Range range) {
        return edits.cuts(range) ? std::nullopt : std::optional(edits.adjust_range_for_edits(range));
    }) > 0;

    text_ = batch.after;
    // The rows of every group are put in place together, in the lines as they were. The groups ascend, and
    // the old rows of each are found on from those of the one before; each edited line that crosses pieces
    // of the text is copied into the same room.
    std::vector<SumTree<LineItem>::Splice> splices;
    std::optional<SumTree<LineItem>::Cursor> old_line;
    const auto old_item = [&](size_t line) -> const LineItem* {
        // Past so many lines a lookup from the root is quicker than a walk.
        constexpr size_t lines_walked = 16;
        if (!old_line || old_line->index() > line || line - old_line->index() > lines_walked)
            old_line = items_.cursor_at(line);
        while (*old_line && old_line->index() < line)
            ++*old_line;
        return *old_line ? &**old_line : nullptr;
    };
    std::string scratch;
    const std::vector<EditGroup> groups = group_edits(batch, points);
    if (groups.size() < fewest_lines_left_for_later || !settings().wrap_width)
        wrapped_at_once.reset();
    for (const EditGroup& group : groups) {
        std::vector<LineItem> items;
        const bool within_line = group.old_lines.size() == 1 && group.new_lines.size() == 1;
        // Rows of an earlier width tell nothing of where the new rows break.
        if (const LineItem* old = within_line ? old_item(group.old_lines.start) : nullptr;
            old && !lost_metrics && !is_stale(*old)) {
            // The line lost or gained only what its edits did.
            const Range line =
                Range::sized(group.new_start - group.old_column, offset_by(old->rows.len(), group.growth));
            const Range replaced = Range::sized(group.old_column, group.old_bytes.size());
            const size_t old_start = group.old_bytes.start - group.old_column;
            std::vector<EditShift> edits;
            for (size_t edit = group.edits.start; edit < group.edits.end; ++edit)
                edits.push_back({batch.shifts[edit].range - old_start, batch.shifts[edit].new_length});
            if (wrapped_at_once && !wrapped_at_once->contains(group.old_lines.start))
                items.push_back({moved_rows(old->rows, line.size(), edits), no_width, old->indent});
            else
                items.push_back(wrap_edited_line(line, {*old, replaced, edits}, scratch));
        } else {
            items = wrap_lines(group.new_lines);
        }
        splices.push_back({group.old_lines, std::move(items)});
    }
    // The cursor holds the rows as they were, which would keep the splice from changing their nodes in place.
    old_line.reset();
    replace_items(std::move(splices));
    end_pass();
}

DisplayPoint TextWrapper::offset_to_display_point(size_t offset, Affinity affinity) const {
    offset = std::min(offset, text_.size());
    const auto line = items_.seek(&LineSummary::bytes, offset);
    const size_t index = offset - line.before().bytes;
    const size_t row = line->rows.row_of(affinity == Affinity::RowEnd ? saturating_sub(index, 1) : index);
    return {line.before().wrap_rows + row, row, index - line->rows[row].start};
}

Range TextWrapper::row_range(size_t row) const {
    const auto line = items_.seek(&LineSummary::wrap_rows, row);
    return line ? line->rows[row - line.before().wrap_rows] + line.before().bytes : Range::at(text_.size());
}

size_t TextWrapper::display_point_to_offset(DisplayPoint point) const {
    const Range bytes = row_range(point.row);
    return bytes.start + std::min(point.column, bytes.size());
}

size_t TextWrapper::wrap_row_to_buffer_line(size_t row) const {
    return std::min(items_.seek(&LineSummary::wrap_rows, row).index(), line_count() - 1);
}

Range TextWrapper::buffer_line_to_wrap_row_range(size_t line) const {
    const auto item = items_.cursor_at(line);
    return Range::sized(item.before().wrap_rows, item ? item->rows.count() : 0);
}

}  // namespace quorbin::tamsi::base::input
