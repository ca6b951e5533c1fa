#include "tamsi/base/input/display/fold_map.h"

#include "os/worker_pool.h"
#include "support/line_shift.h"
#include "tamsi/base/input/display/text_wrapper.h"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

/// From so many edits that move lines on, the ranges are walked once for all of them rather than looked up
/// for each.
constexpr size_t edits_walked_at_once = 8;

/// Drops the ranges that `edit` takes the start of a line from before their last line, and moves those
/// below it. Returns the dropped.
std::vector<FoldRange> follow_edit(FoldList& ranges, const LineShift& edit) {
    std::vector<FoldRange> dropped = ranges.reaching({0, edit.first_moved}, edit.first + 1);
    for (const FoldRange range : dropped)
        ranges.erase(range);
    ranges.shift_from(edit.first_moved, edit.delta);
    return dropped;
}

/// An edit of a batch in the lines of the text before the batch.
struct LineEdit {
    size_t first = 0;
    size_t first_moved = 0;
    ptrdiff_t delta = 0;
};

/// The edits, which count each in the lines that those before it left, in the lines before all of them.
/// They ascend in both lines.
std::vector<LineEdit> in_lines_before(std::span<const LineShift> shifts) {
    std::vector<LineEdit> edits;
    edits.reserve(shifts.size());
    ptrdiff_t moved = 0;
    for (const LineShift& shift : shifts) {
        edits.push_back({offset_by(shift.first, -moved), offset_by(shift.first_moved, -moved), shift.delta});
        moved += shift.delta;
    }
    return edits;
}

/// What `follow_edit` does with each of `edits` in turn, in one walk over the ranges. Returns the dropped, at
/// their start lines after the edits.
std::vector<FoldRange> follow_edits(FoldList& ranges, std::span<const LineEdit> edits) {
    std::vector<FoldRange> kept;
    std::vector<FoldRange> dropped;
    kept.reserve(ranges.size());
    size_t next = 0;
    ptrdiff_t moved = 0;
    for (const FoldRange range : ranges.to_vector()) {
        while (next < edits.size() && edits[next].first_moved <= range.start_line)
            moved += edits[next++].delta;
        const FoldRange after{offset_by(range.start_line, moved), offset_by(range.end_line, moved)};
        // The first edit that does not move the range is the only one that can take a line start from it:
        // those after it start where it does or below.
        if (next < edits.size() && edits[next].first < range.end_line)
            dropped.push_back(after);
        else
            kept.push_back(after);
    }
    ranges = FoldList(kept);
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

FoldList FoldMap::candidate_list(std::vector<FoldRange> candidates) {
    return FoldList(sorted_by_start(std::move(candidates)));
}

void FoldMap::set_candidates(std::vector<FoldRange> candidates) {
    set_candidates(candidate_list(std::move(candidates)));
}

void FoldMap::set_candidates(FoldList candidates) {
    // The candidates of a book are a tree of many nodes, whose freeing shows on the main thread.
    os::drop_in_background(std::exchange(candidates_, std::move(candidates)));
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
    std::vector<FoldRange> gone = candidates_.reaching_any(lines);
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

void FoldMap::adjust_folds_for_edits(std::span<const LineShift> shifts) {
    if (candidates_.empty() && folded_.empty())
        return;
    // An edit within a line, as each of a Replace All, leaves the blocks around it whole: their folds stay,
    // and the candidates of the edited lines that come next shorten or open them where the block changed.
    // Such an edit moves no line, so the others count as if it had not been made.
    std::vector<LineShift> moving;
    std::ranges::copy_if(shifts, std::back_inserter(moving),
                         [](const LineShift& edit) { return !edit.keeps_every_line(); });
    if (moving.empty())
        return;
    bool opened = false;
    if (moving.size() < edits_walked_at_once) {
        for (const LineShift& edit : moving) {
            opened |= !follow_edit(folded_, edit).empty();
            shift_hidden_lines(edit);
            for (size_t& line : unmatched_folds_) {
                if (edit.moves(line))
                    line = offset_by(line, edit.delta);
            }
            for (const FoldRange gone : follow_edit(candidates_, edit))
                unmatched_folds_.push_back(gone.start_line);
        }
    } else {
        const std::vector<LineEdit> edits = in_lines_before(moving);
        opened = !follow_edits(folded_, edits).empty();
        for (const LineShift& edit : moving)
            shift_hidden_lines(edit);
        for (size_t& line : unmatched_folds_) {
            ptrdiff_t moved = 0;
            for (const LineEdit& edit : edits | std::views::take_while([&](const LineEdit& edit) {
                                            return edit.first_moved <= line;
                                        }))
                moved += edit.delta;
            line = offset_by(line, moved);
        }
        for (const FoldRange gone : follow_edits(candidates_, edits))
            unmatched_folds_.push_back(gone.start_line);
    }
    std::erase_if(unmatched_folds_,
                  [&](size_t line) { return !folded_.starting_at(line) || candidates_.starting_at(line); });
    // Folds that only move with their lines hide the same rows of the same lines, which the spacers follow
    // as they do without folds; only a fold that an edit opens changes what is hidden.
    if (opened)
        ++generation_;
}

void FoldMap::shift_hidden_lines(const LineShift& edit) {
    if (!hidden_generation_ || edit.delta == 0)
        return;
    const auto span = hidden_.seek(&HiddenSummary::lines, edit.first_moved);
    if (!span)
        return;
    const size_t start = span.before().lines + span->line_gap;
    // A run that the edit reaches has lost a fold, and all runs are found again from the folds.
    if (start < edit.first_moved || ptrdiff_t(span->line_gap) + edit.delta < 0) {
        hidden_generation_.reset();
        return;
    }
    HiddenSpan moved = *span;
    moved.line_gap = offset_by(moved.line_gap, edit.delta);
    hidden_.splice(Range::sized(span.index(), 1), {moved});
}

void FoldMap::rebuild_hidden_lines() {
    std::vector<Range> runs;
    for (const FoldRange fold : folded_.to_vector()) {
        const Range lines{fold.start_line + 1, fold.end_line};
        if (lines.empty())
            continue;
        if (!runs.empty() && runs.back().touches(lines))
            runs.back() = runs.back().hull(lines);
        else
            runs.push_back(lines);
    }
    std::vector<HiddenSpan> spans;
    spans.reserve(runs.size());
    size_t end = 0;
    for (const Range lines : runs) {
        spans.push_back({.line_gap = lines.start - end, .lines = lines.size()});
        end = lines.end;
    }
    hidden_ = HiddenSpans(std::move(spans));
    hidden_generation_ = generation_;
}

void FoldMap::measure_hidden_rows(const TextWrapper& wrapper, Range indexes) {
    indexes = indexes.clamped_to({0, hidden_.size()});
    if (indexes.empty())
        return;
    auto span = hidden_.cursor_at(indexes.start);
    size_t line = span.before().lines;
    size_t row = span.before().wrap_rows;
    std::vector<HiddenSpan> measured;
    measured.reserve(indexes.size());
    for (size_t index = indexes.start; index < indexes.end; ++index, ++span) {
        const Range lines = Range::sized(line + span->line_gap, span->lines);
        const Range rows{wrapper.buffer_line_to_wrap_row_range(lines.start).start,
                         wrapper.buffer_line_to_wrap_row_range(lines.end).start};
        measured.push_back({span->line_gap, span->lines, rows.start - row, rows.size()});
        line = lines.end;
        row = rows.end;
    }
    hidden_.splice(indexes, std::move(measured));
}

void FoldMap::set_hidden_rows(const TextWrapper& wrapper, const KeptRows* kept) {
    const size_t lines = wrapper.line_count();
    if (hidden_generation_ != generation_) {
        rebuild_hidden_lines();
        kept = nullptr;
    }
    if (!kept || kept->line_count != projected_lines_) {
        measure_hidden_rows(wrapper, {0, hidden_.size()});
    } else {
        // Before the lines with new rows nothing moved, and after them only the run that follows them starts
        // on another row; the runs after that count from it.
        const size_t changed_end = lines - std::min(kept->trailing, lines);
        if (kept->leading < changed_end) {
            const size_t first = hidden_.seek(&HiddenSummary::lines, kept->leading).index();
            auto after = hidden_.seek(&HiddenSummary::lines, changed_end);
            size_t last = after.index();
            if (after && after.before().lines + after->line_gap < changed_end)
                ++last;
            measure_hidden_rows(wrapper, {first, last + 1});
        }
    }
    wrap_row_count_ = wrapper.row_count();
    projected_lines_ = lines;
}

size_t FoldMap::next_unhidden_line(size_t line) const {
    const auto span = hidden_.seek(&HiddenSummary::lines, line + 1);
    if (!span)
        return line + 1;
    const size_t start = span.before().lines + span->line_gap;
    return start <= line + 1 ? start + span->lines : line + 1;
}

FoldMap::HiddenSpans::Cursor FoldMap::span_ending_after(size_t wrap_row) const {
    return hidden_.seek(&HiddenSummary::wrap_rows, wrap_row);
}

bool FoldMap::is_hidden(size_t wrap_row) const {
    const auto span = span_ending_after(wrap_row);
    return span && span.before().wrap_rows + span->row_gap <= wrap_row;
}

size_t FoldMap::nearest_visible_row(size_t wrap_row) const {
    wrap_row = std::min(wrap_row, wrap_row_count_ - 1);
    const auto span = span_ending_after(wrap_row);
    if (!span)
        return wrap_row - hidden_.summary().hidden_rows;
    const size_t start = span.before().wrap_rows + span->row_gap;
    return std::min(wrap_row, start - 1) - span.before().hidden_rows;
}

size_t FoldMap::fold_row_to_wrap_row(size_t fold_row) const {
    fold_row = std::min(fold_row, row_count() - 1);
    const auto span = hidden_.seek(&HiddenSummary::visible_rows, fold_row);
    return fold_row + (span ? span.before().hidden_rows : hidden_.summary().hidden_rows);
}

}  // namespace quorbin::tamsi::base::input
