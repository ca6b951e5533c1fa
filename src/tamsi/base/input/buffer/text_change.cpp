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

std::vector<LineShift> EditBatch::line_shifts() const {
    std::vector<LineShift> line_shifts;
    line_shifts.reserve(shifts.size());
    ptrdiff_t moved_lines = 0;
    ptrdiff_t moved_bytes = 0;
    for (const EditShift& shift : shifts) {
        const TextPoint start = before.offset_to_point(shift.range.start);
        const TextPoint end = before.offset_to_point(shift.range.end);
        const size_t new_start = offset_by(shift.range.start, moved_bytes);
        const size_t added =
            after.offset_to_row(new_start + shift.new_length) - after.offset_to_row(new_start);
        LineShift line_shift = LineShift::of(start, end, start.row + added);
        line_shift.first = offset_by(line_shift.first, moved_lines);
        line_shift.first_moved = offset_by(line_shift.first_moved, moved_lines);
        line_shift.last_written = offset_by(line_shift.last_written, moved_lines);
        line_shifts.push_back(line_shift);
        moved_lines += line_shift.delta;
        moved_bytes += shift.delta();
    }
    return line_shifts;
}

bool EditBatch::replaces_everything() const {
    return shifts.size() == 1 && shifts.front().range == Range{0, before.size()};
}

void TextChangeBuilder::replace(Range range, std::string_view replacement) {
    const EditShift edit{range, replacement.size()};
    if (!join_batch(edit)) {
        close_batch();
        batch_.shifts.push_back(edit);
    }
    const Rope before = text_;
    text_.replace(range, replacement);
    change_.records.push_back({replacement_input_edit(before, text_, edit), text_});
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
    if (std::exchange(order_, Order::Unknown) == Order::Descending)
        std::ranges::reverse(batch_.shifts);
    batch_.after = text_;
    change_.batches.push_back(std::exchange(batch_, {.before = text_}));
}

TextChange TextChangeBuilder::finish() && {
    close_batch();
    return std::move(change_);
}

}  // namespace quorbin::tamsi::base::input
