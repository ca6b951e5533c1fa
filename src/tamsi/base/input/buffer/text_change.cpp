#include "tamsi/base/input/buffer/text_change.h"

#include <algorithm>
#include <ranges>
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

EditRecord::EditRecord(InputEdit edit, Rope text) : edit(edit), head_(text.size()), head_is_after_(true) {
    texts_ = std::make_shared<const Texts>(Texts{.after = std::move(text)});
}

const Rope& EditRecord::head() const {
    static const Rope none;
    return !texts_ ? none : head_is_after_ ? texts_->after : texts_->before;
}

const Rope& EditRecord::tail() const {
    static const Rope none;
    return !texts_ ? none : head_is_after_ ? texts_->before : texts_->after;
}

Rope EditRecord::text() const {
    const Rope& head = this->head();
    const Rope& tail = this->tail();
    if (tail_from_ == tail.size() && head_ == head.size())
        return head;
    if (head_ == 0 && tail_from_ == 0)
        return tail;
    // The smaller of the two parts is copied into the other.
    if (head_ <= tail.size() - tail_from_) {
        Rope joined = tail;
        joined.replace({0, tail_from_}, head.slice({0, head_}));
        return joined;
    }
    Rope joined = head;
    joined.replace({head_, head.size()}, tail.slice({tail_from_, tail.size()}));
    return joined;
}

std::string EditRecord::slice(Range range) const {
    range = range.clamped_to({0, text_size()});
    std::string bytes;
    if (range.start < head_)
        bytes = head().slice({range.start, std::min(range.end, head_)});
    if (range.end > head_) {
        const size_t from = std::max(range.start, head_) - head_ + tail_from_;
        bytes += tail().slice({from, range.end - head_ + tail_from_});
    }
    return bytes;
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

void TextChangeBuilder::reserve(size_t edits) {
    change_.records.reserve(change_.records.size() + edits);
    batch_.shifts.reserve(batch_.shifts.size() + edits);
    made_at_.reserve(made_at_.size() + edits);
    waiting_.reserve(waiting_.size() + edits);
}

void TextChangeBuilder::replace(Range range, std::string_view replacement) {
    settle_for(range);
    replace(range, replacement, {text_.offset_to_point(range.start), text_.offset_to_point(range.end)});
}

void TextChangeBuilder::replace(Range range, std::string_view replacement, RangePoints points) {
    settle_for(range);
    range = range.clamped_to({0, text_.size()});
    const EditShift edit{range, replacement.size()};
    if (!join_batch(edit)) {
        close_batch();
        batch_.shifts.push_back(edit);
    }
    // Each edit made alone would make the nodes above it again, a thousand times for a Replace All.
    if (order_ == Order::Ascending)
        text_.replace(range, replacement);
    else
        waiting_.emplace_back(range, replacement);
    const InputEdit record{range.start,  range.end,  range.start + replacement.size(),
                           points.start, points.end, end_of(points.start, replacement)};
    made_at_.push_back({points, record.new_end_point});
    change_.records.emplace_back().edit = record;
}

bool TextChangeBuilder::descends(Range range) const {
    return !batch_.shifts.empty() && order_ != Order::Ascending &&
           range.end <= batch_.shifts.back().range.start;
}

void TextChangeBuilder::settle_for(Range range) {
    if (!waiting_.empty() && !descends(range))
        make_waiting();
}

void TextChangeBuilder::make_waiting() {
    if (waiting_.empty())
        return;
    std::vector<Rope::Replacement> replacements;
    replacements.reserve(waiting_.size());
    for (const auto& [range, text] : waiting_ | std::views::reverse)
        replacements.push_back({range, text});
    text_.replace(replacements);
    waiting_.clear();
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
    make_waiting();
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
    share_texts(order);
    change_.batches.push_back(std::exchange(batch_, {.before = text_}));
}

void TextChangeBuilder::share_texts(Order order) {
    const std::span<EditRecord> records = std::span(change_.records).subspan(batch_records_);
    batch_records_ = change_.records.size();
    // An edit alone needs no text but the one it left, which those who keep its record keep.
    const auto texts =
        std::make_shared<const EditRecord::Texts>(records.size() > 1 ? batch_.before : Rope(), batch_.after);
    const std::vector<Range> inserted = batch_.inserted_ranges();
    for (size_t made = 0; made < records.size(); ++made) {
        EditRecord& record = records[made];
        record.texts_ = texts;
        // The last edit left the text after the batch.
        const bool last = made + 1 == records.size();
        record.head_is_after_ = last || order == Order::Ascending;
        if (last) {
            record.head_ = texts->after.size();
            record.tail_from_ = texts->before.size();
        } else if (order == Order::Ascending) {
            // Made first to last: what lies up to this edit's new text is as the batch left it, and what
            // follows it as it was before the batch.
            record.head_ = inserted[made].end;
            record.tail_from_ = batch_.shifts[made].range.end;
        } else {
            // Made last to first: what lies before this edit is as it was, and from it on as the batch left
            // it.
            const size_t shift = records.size() - 1 - made;
            record.head_ = batch_.shifts[shift].range.start;
            record.tail_from_ = inserted[shift].start;
        }
    }
}

TextChange TextChangeBuilder::finish() && {
    close_batch();
    return std::move(change_);
}

}  // namespace quorbin::tamsi::base::input
