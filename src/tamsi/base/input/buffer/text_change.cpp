#include "tamsi/base/input/buffer/text_change.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base::input {

InputEdit replacement_input_edit(const Rope& before, const Rope& after, EditShift edit) {
    const auto [start, old_end] = edit.range.clamped_to({0, before.size()});
    const size_t new_end = std::min(start + edit.new_length, after.size());
    return {start,
            old_end,
            new_end,
            before.offset_to_point(start),
            before.offset_to_point(old_end),
            after.offset_to_point(new_end)};
}

namespace {

/// Where `text` ends when it is put at `start`.
TextPoint end_of(TextPoint start, std::string_view text) {
    const size_t last_line_feed = text.rfind('\n');
    if (last_line_feed == std::string_view::npos)
        return {start.row, start.column + text.size()};
    return {start.row + size_t(std::ranges::count(text, '\n')), text.size() - last_line_feed - 1};
}

/// The points of a batch whose edits were made from the last to the first, so that each was told in the
/// text before the batch, from those points alone: what follows an edit keeps its column on the edit's last
/// line and its rows elsewhere moved by as many lines as the edit added.
template <typename MadeAt>
BatchPoints points_made_backwards(std::span<const MadeAt> edits) {
    BatchPoints points;
    points.replaced.reserve(edits.size());
    points.inserted.reserve(edits.size());
    TextPoint old_end;
    TextPoint new_end;
    const auto moved = [&](TextPoint point) -> TextPoint {
        if (point.row == old_end.row)
            return {new_end.row, new_end.column + (point.column - old_end.column)};
        return {point.row - old_end.row + new_end.row, point.column};
    };
    for (const MadeAt& edit : edits) {
        const RangePoints inserted{moved(edit.replaced.start), moved(edit.new_end)};
        points.replaced.push_back(edit.replaced);
        points.inserted.push_back(inserted);
        old_end = edit.replaced.end;
        new_end = inserted.end;
    }
    return points;
}

}  // namespace

std::vector<RangePoints> points_of(const Rope& text, std::span<const Range> ranges) {
    std::vector<size_t> offsets;
    offsets.reserve(2 * ranges.size());
    for (const Range range : ranges) {
        offsets.push_back(range.start);
        offsets.push_back(range.end);
    }
    const std::vector<TextPoint> found = text.offsets_to_points(offsets);
    std::vector<RangePoints> points;
    points.reserve(ranges.size());
    for (size_t index = 0; index + 1 < found.size(); index += 2)
        points.push_back({found[index], found[index + 1]});
    return points;
}

std::vector<RangePoints> points_of(const Rope& text, std::span<const TextEdit> edits) {
    std::vector<Range> ranges;
    ranges.reserve(edits.size());
    for (const TextEdit& edit : edits)
        ranges.push_back(edit.range);
    return points_of(text, ranges);
}

std::vector<Range> EditBatch::inserted_ranges() const {
    std::vector<Range> ranges;
    ranges.reserve(shifts.size());
    ptrdiff_t moved = 0;
    for (const auto& shift : shifts) {
        ranges.push_back(Range::sized(offset_by(shift.range.start, moved), shift.new_length));
        moved += shift.delta();
    }
    return ranges;
}

BatchPoints EditBatch::points() const {
    if (known_points)
        return *known_points;
    std::vector<Range> replaced;
    replaced.reserve(shifts.size());
    for (const EditShift& shift : shifts)
        replaced.push_back(shift.range);
    return {points_of(before, replaced), points_of(after, inserted_ranges())};
}

std::vector<LineShift> EditBatch::line_shifts(const BatchPoints& points) const {
    std::vector<LineShift> line_shifts;
    line_shifts.reserve(shifts.size());
    ptrdiff_t moved_lines = 0;
    for (size_t index = 0; index < shifts.size(); ++index) {
        auto [start, end] = points.replaced[index];
        // An insertion's column is the one that the edits before it left: right after text that ended in a
        // line break it starts a line, and the lines from it on move.
        if (shifts[index].range.empty())
            start.column = end.column = points.inserted[index].start.column;
        const size_t added = points.inserted[index].end.row - points.inserted[index].start.row;
        LineShift line_shift = LineShift::of(start, end, start.row + added);
        line_shift.first = offset_by(line_shift.first, moved_lines);
        line_shift.first_moved = offset_by(line_shift.first_moved, moved_lines);
        line_shift.last_written = offset_by(line_shift.last_written, moved_lines);
        line_shifts.push_back(line_shift);
        moved_lines += line_shift.delta;
    }
    return line_shifts;
}

bool EditBatch::replaces_everything() const {
    return shifts.size() == 1 && shifts.front().range == Range{0, before.size()};
}

void TextChangeBuilder::replace(Range range, std::string_view replacement) {
    replace(range, replacement, {text_.offset_to_point(range.start), text_.offset_to_point(range.end)});
}

void TextChangeBuilder::replace(Range range, std::string_view replacement, RangePoints points) {
    range = range.clamped_to({0, text_.size()});
    const EditShift edit{range, replacement.size()};
    if (!join_batch(edit)) {
        close_batch();
        batch_.shifts.push_back(edit);
    }
    text_.replace(range, replacement);
    const InputEdit record{range.start,  range.end,  range.start + replacement.size(),
                           points.start, points.end, end_of(points.start, replacement)};
    made_at_.push_back({points, record.new_end_point});
    change_.records.push_back({record, text_});
}

bool TextChangeBuilder::join_batch(EditShift edit) {
    if (batch_.shifts.empty())
        return false;
    const Range last = batch_.shifts.back().range;
    if (order_ != Order::Ascending && edit.range.end <= last.start) {
        order_ = Order::Descending;
        batch_.shifts.push_back(edit);
        return true;
    }
    const ptrdiff_t growth = ptrdiff_t(text_.size()) - ptrdiff_t(batch_.before.size());
    if (order_ != Order::Descending && edit.range.start >= offset_by(last.end, growth)) {
        order_ = Order::Ascending;
        batch_.shifts.push_back({edit.range.shifted(-growth), edit.new_length});
        return true;
    }
    return false;
}

void TextChangeBuilder::close_batch() {
    if (batch_.shifts.empty())
        return;
    const Order order = std::exchange(order_, Order::Unknown);
    if (order == Order::Descending) {
        std::ranges::reverse(batch_.shifts);
        std::ranges::reverse(made_at_);
    }
    // Edits in ascending order were each told in a text that the ones before them had changed.
    if (order != Order::Ascending)
        batch_.known_points = points_made_backwards(std::span<const MadeAt>(made_at_));
    made_at_.clear();
    batch_.after = text_;
    change_.batches.push_back(std::exchange(batch_, {.before = text_}));
}

TextChange TextChangeBuilder::finish() && {
    close_batch();
    return std::move(change_);
}

}  // namespace quorbin::tamsi::base::input
