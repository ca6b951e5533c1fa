#include "tamsi/base/input/display/fold_map.h"

#include "support/line_shift.h"
#include "tamsi/base/input/display/text_wrapper.h"

namespace quorbin::tamsi::base::input {

namespace {

/// Drops the ranges that `edit` takes the start of a line from before their last line, and moves those
/// below it. Returns the dropped.
std::vector<FoldRange> follow_edit(FoldList& ranges, const LineShift& edit) {
    std::vector<FoldRange> dropped = ranges.reaching({0, edit.first_moved}, edit.first + 1);
    for (const FoldRange range : dropped)
        ranges.erase(range);
    ranges.shift_from(edit.first_moved, edit.delta);
    return dropped;
}

/// Of ranges with one start line, the first stays.
std::vector<FoldRange> sorted_by_start(std::vector<FoldRange> ranges) {
    for (const FoldRange range : ranges) {
        if (range.start_line > range.end_line)
            panic("fold start_line must be <= end_line");
    }
    std::ranges::stable_sort(ranges, {}, &FoldRange::start_line);
    ranges.erase(std::ranges::unique(ranges, {}, &FoldRange::start_line).begin(), ranges.end());
    return ranges;
}

}  // namespace

bool FoldMap::is_fold_candidate(size_t line) const {
    return candidates_.starting_at(line).has_value();
}

bool FoldMap::is_folded_at(size_t line) const {
    return folded_.starting_at(line).has_value();
}

void FoldMap::set_folded(size_t line, bool folded) {
    const std::optional<FoldRange> candidate = candidates_.starting_at(line);
    const std::optional<FoldRange> fold = folded_.starting_at(line);
    if (folded == fold.has_value() || (folded && !candidate))
        return;
    if (folded)
        folded_.set(*candidate);
    else
        folded_.erase(*fold);
    ++generation_;
}

void FoldMap::set_all_folded(bool folded) {
    folded_ = folded ? candidates_ : FoldList();
    unmatched_folds_.clear();
    ++generation_;
}

void FoldMap::set_candidates(std::vector<FoldRange> candidates) {
    candidates_ = FoldList(sorted_by_start(std::move(candidates)));
    unmatched_folds_.clear();
    const std::vector<FoldRange> before = folded_.to_vector();
    std::vector<FoldRange> folded;
    for (const FoldRange range : before) {
        if (const auto candidate = candidates_.starting_at(range.start_line))
            folded.push_back({range.start_line, std::min(range.end_line, candidate->end_line)});
    }
    if (folded != before) {
        folded_ = FoldList(folded);
        ++generation_;
    }
}

void FoldMap::merge_candidates_for_edits(std::span<const Range> lines, std::vector<FoldRange> candidates) {
    const std::vector<FoldRange> fresh = sorted_by_start(std::move(candidates));
    // Only the folds at these lines can have lost or changed their candidate.
    std::vector<size_t> changed = std::exchange(unmatched_folds_, {});
    std::vector<FoldRange> gone;
    for (const Range edited : lines)
        std::ranges::copy(candidates_.reaching({0, edited.end}, edited.start), std::back_inserter(gone));
    std::ranges::sort(gone, {}, [](FoldRange range) { return std::pair(range.start_line, range.end_line); });
    gone.erase(std::ranges::unique(gone).begin(), gone.end());
    // Most of those around an edit are found again as they were, and stay where they are.
    const auto is_fresh = [&](FoldRange range) {
        const auto found = std::ranges::lower_bound(fresh, range.start_line, {}, &FoldRange::start_line);
        return found != fresh.end() && *found == range;
    };
    for (const FoldRange old : gone) {
        if (!is_fresh(old)) {
            candidates_.erase(old);
            changed.push_back(old.start_line);
        }
    }
    for (const FoldRange range : fresh) {
        if (candidates_.starting_at(range.start_line) != range) {
            candidates_.set(range);
            changed.push_back(range.start_line);
        }
    }
    sync_folded_with_candidates(changed);
}

void FoldMap::sync_folded_with_candidates(std::span<const size_t> start_lines) {
    bool changed = false;
    for (const size_t line : start_lines) {
        const std::optional<FoldRange> fold = folded_.starting_at(line);
        if (!fold)
            continue;
        const std::optional<FoldRange> candidate = candidates_.starting_at(line);
        if (!candidate)
            folded_.erase(*fold);
        else if (candidate->end_line < fold->end_line)
            folded_.set({line, candidate->end_line});
        else
            continue;
        changed = true;
    }
    if (changed)
        ++generation_;
}

void FoldMap::adjust_folds_for_edits(const EditBatch& batch) {
    if (candidates_.empty() && folded_.empty())
        return;
    const auto inserted = batch.inserted_ranges();
    // Each edit counts in the lines that the ones before it left.
    ptrdiff_t moved = 0;
    bool opened = false;
    for (size_t index = 0; index < inserted.size(); ++index) {
        const TextPoint start = batch.before.offset_to_point(batch.shifts[index].range.start);
        const TextPoint end = batch.before.offset_to_point(batch.shifts[index].range.end);
        const size_t added =
            batch.after.offset_to_row(inserted[index].end) - batch.after.offset_to_row(inserted[index].start);
        LineShift edit = LineShift::of(start, end, start.row + added);
        edit.first = offset_by(edit.first, moved);
        edit.first_moved = offset_by(edit.first_moved, moved);
        edit.last_written = offset_by(edit.last_written, moved);
        opened |= !follow_edit(folded_, edit).empty();
        for (size_t& line : unmatched_folds_) {
            if (edit.moves(line))
                line = offset_by(line, edit.delta);
        }
        for (const FoldRange gone : follow_edit(candidates_, edit))
            unmatched_folds_.push_back(gone.start_line);
        moved += edit.delta;
    }
    std::erase_if(unmatched_folds_,
                  [&](size_t line) { return !folded_.starting_at(line) || candidates_.starting_at(line); });
    // Folds that only move with their lines hide the same rows of the same lines, which the spacers follow
    // as they do without folds; only a fold that an edit opens changes what is hidden.
    if (opened)
        ++generation_;
}

void FoldMap::set_hidden_rows(const TextWrapper& wrapper) {
    std::vector<Range>& hidden_lines = hidden_lines_;
    hidden_lines.clear();
    for (const FoldRange fold : folded_.to_vector()) {
        const Range lines{fold.start_line + 1, fold.end_line};
        if (lines.empty())
            continue;
        if (!hidden_lines.empty() && hidden_lines.back().touches(lines))
            hidden_lines.back() = hidden_lines.back().hull(lines);
        else
            hidden_lines.push_back(lines);
    }

    wrap_row_count_ = wrapper.row_count();
    hidden_rows_.clear();
    hidden_total_ = 0;
    for (const Range lines : hidden_lines) {
        const Range rows{wrapper.buffer_line_to_wrap_row_range(lines.start).start,
                         wrapper.buffer_line_to_wrap_row_range(lines.end).start};
        if (!rows.empty())
            hidden_rows_.push_back({rows, hidden_total_});
        hidden_total_ += rows.size();
    }
}

size_t FoldMap::next_unhidden_line(size_t line) const {
    const auto hidden =
        std::ranges::partition_point(hidden_lines_, [&](Range lines) { return lines.end <= line + 1; });
    return hidden != hidden_lines_.end() && hidden->contains(line + 1) ? hidden->end : line + 1;
}

const FoldMap::HiddenRows* FoldMap::span_ending_after(size_t wrap_row) const {
    const auto span = std::ranges::partition_point(
        hidden_rows_, [&](const HiddenRows& hidden) { return hidden.rows.end <= wrap_row; });
    return span == hidden_rows_.end() ? nullptr : &*span;
}

bool FoldMap::is_hidden(size_t wrap_row) const {
    const HiddenRows* span = span_ending_after(wrap_row);
    return span && span->rows.contains(wrap_row);
}

size_t FoldMap::nearest_visible_row(size_t wrap_row) const {
    wrap_row = std::min(wrap_row, wrap_row_count_ - 1);
    const HiddenRows* span = span_ending_after(wrap_row);
    return span ? std::min(wrap_row, span->rows.start - 1) - span->hidden_before : wrap_row - hidden_total_;
}

size_t FoldMap::fold_row_to_wrap_row(size_t fold_row) const {
    fold_row = std::min(fold_row, row_count() - 1);
    const auto span = std::ranges::partition_point(hidden_rows_, [&](const HiddenRows& hidden) {
        return hidden.rows.start - hidden.hidden_before <= fold_row;
    });
    return fold_row + (span == hidden_rows_.end() ? hidden_total_ : span->hidden_before);
}

}  // namespace quorbin::tamsi::base::input
