#include "tamsi/base/input/display/fold_map.h"

#include "support/line_shift.h"
#include "tamsi/base/input/display/text_wrapper.h"

namespace quorbin::tamsi::base::input {

namespace {

const FoldRange* starting_at(const std::vector<FoldRange>& ranges, size_t line) {
    const auto range = std::ranges::lower_bound(ranges, line, {}, &FoldRange::start_line);
    return range != ranges.end() && range->start_line == line ? &*range : nullptr;
}

void move_through(std::vector<FoldRange>& ranges, std::span<const LineShift> edits) {
    auto edit = edits.begin();
    ptrdiff_t delta = 0;
    size_t kept = 0;
    for (const FoldRange range : ranges) {
        for (; edit != edits.end() && edit->moves(range.start_line); ++edit)
            delta += edit->delta;
        if (edit == edits.end() || edit->first >= range.end_line)
            ranges[kept++] = {offset_by(range.start_line, delta), offset_by(range.end_line, delta)};
    }
    ranges.resize(kept);
}

}  // namespace

bool FoldMap::is_fold_candidate(size_t line) const {
    return starting_at(candidates_, line) != nullptr;
}

bool FoldMap::is_folded_at(size_t line) const {
    return starting_at(folded_, line) != nullptr;
}

void FoldMap::set_folded(size_t line, bool folded) {
    const FoldRange* candidate = starting_at(candidates_, line);
    if (folded == is_folded_at(line) || (folded && !candidate))
        return;
    const auto place = std::ranges::lower_bound(folded_, line, {}, &FoldRange::start_line);
    if (folded)
        folded_.insert(place, *candidate);
    else
        folded_.erase(place);
    ++generation_;
}

void FoldMap::set_all_folded(bool folded) {
    folded_ = folded ? candidates_ : std::vector<FoldRange>();
    ++generation_;
}

void FoldMap::set_candidates(std::vector<FoldRange> candidates) {
    candidates_.clear();
    merge_candidates_for_edits({}, std::move(candidates));
}

void FoldMap::merge_candidates_for_edits(std::span<const Range> lines, std::vector<FoldRange> candidates) {
    for (const FoldRange range : candidates) {
        if (range.start_line > range.end_line)
            panic("fold start_line must be <= end_line");
    }
    auto edited = lines.begin();
    std::erase_if(candidates_, [&](FoldRange range) {
        while (edited != lines.end() && edited->end <= range.start_line)
            ++edited;
        return edited != lines.end() && edited->start <= range.end_line;
    });

    // Of ranges with one start line, the first of the new ones stays.
    std::ranges::stable_sort(candidates, {}, &FoldRange::start_line);
    std::vector<FoldRange> merged(candidates.size() + candidates_.size());
    std::ranges::merge(candidates, candidates_, merged.begin(), {}, &FoldRange::start_line,
                       &FoldRange::start_line);
    merged.erase(std::ranges::unique(merged, {}, &FoldRange::start_line).begin(), merged.end());
    candidates_ = std::move(merged);
    sync_folded_with_candidates();
}

void FoldMap::sync_folded_with_candidates() {
    std::vector<FoldRange> folded;
    for (const FoldRange range : folded_) {
        if (const FoldRange* candidate = starting_at(candidates_, range.start_line))
            folded.push_back({range.start_line, std::min(range.end_line, candidate->end_line)});
    }
    if (folded != folded_)
        ++generation_;
    folded_ = std::move(folded);
}

void FoldMap::adjust_folds_for_edits(const EditBatch& batch) {
    if (candidates_.empty() && folded_.empty())
        return;
    std::vector<LineShift> edits;
    const auto inserted = batch.inserted_ranges();
    for (size_t index = 0; index < inserted.size(); ++index) {
        const TextPoint start = batch.before.offset_to_point(batch.shifts[index].range.start);
        const TextPoint end = batch.before.offset_to_point(batch.shifts[index].range.end);
        const size_t added =
            batch.after.offset_to_row(inserted[index].end) - batch.after.offset_to_row(inserted[index].start);
        edits.push_back(LineShift::of(start, end, start.row + added));
    }
    if (!folded_.empty())
        ++generation_;
    move_through(folded_, edits);
    move_through(candidates_, edits);
}

void FoldMap::set_hidden_rows(const TextWrapper& wrapper) {
    std::vector<Range> hidden_lines;
    for (const FoldRange fold : folded_) {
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
