#pragma once

#include "support/line_shift.h"
#include "support/range.h"
#include "support/sum_tree.h"
#include "tamsi/base/input/display/fold_list.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

class TextWrapper;
struct KeptRows;

/// What can be folded, what is, and the projection of wrap rows onto the fold rows that remain.
class FoldMap {
public:
    /// Both have one range at most for each start line.
    const FoldList& candidates() const { return candidates_; }
    const FoldList& folded() const { return folded_; }
    bool is_fold_candidate(size_t line) const;
    bool is_folded_at(size_t line) const;
    /// Grows whenever what `folded` hides may have changed, not when folds only move with their lines.
    uint64_t generation() const { return generation_; }

    /// Folding a line where no candidate starts does nothing.
    void set_folded(size_t line, bool folded);
    void set_all_folded(bool folded);
    /// A fold whose candidate is gone opens, and one whose candidate is shorter now shrinks.
    void set_candidates(std::vector<FoldRange> candidates);
    /// The same for a list that `candidate_list` made: it costs what the folds hold, not what the list does.
    void set_candidates(FoldList candidates);
    /// Candidates as `set_candidates` keeps them: in the order of their start lines, the first of each. It
    /// reads nothing of a map, so that a long list can be made on a worker.
    static FoldList candidate_list(std::vector<FoldRange> candidates);
    /// The same for only the candidates that touch `lines`, which ascend. It costs what the lines touch.
    void merge_candidates_for_edits(std::span<const Range> lines, std::vector<FoldRange> candidates);
    /// Drops the ranges that an edit takes a line start from or adds one to before their last line, and
    /// moves those below an edit; an edit within a line keeps every range. It costs what the edits touch, or
    /// for many edits that move lines one walk over the ranges.
    /// The edits are those of a batch, as `EditBatch::line_shifts` tells them.
    void adjust_folds_for_edits(std::span<const LineShift> shifts);

    /// Brings the projection up to date; the calls below need that. With the rows that `wrapper` kept since
    /// the last call, only the folds over lines with new rows are measured again.
    void set_hidden_rows(const TextWrapper& wrapper, const KeptRows* kept = nullptr);

    size_t row_count() const { return wrap_row_count_ - hidden_.summary().hidden_rows; }
    bool is_hidden(size_t wrap_row) const;
    /// The fold row of `wrap_row`, or of the last visible row before it.
    size_t nearest_visible_row(size_t wrap_row) const;
    /// A row past the last counts as the last.
    size_t fold_row_to_wrap_row(size_t fold_row) const;
    /// The first line after `line` that no fold hides, which may lie past the text.
    size_t next_unhidden_line(size_t line) const;

private:
    struct HiddenSummary {
        /// Up to the end of the last span.
        size_t lines = 0;
        size_t wrap_rows = 0;
        /// The rows between the spans, and those in them.
        size_t visible_rows = 0;
        size_t hidden_rows = 0;

        HiddenSummary& operator+=(const HiddenSummary& later) {
            lines += later.lines;
            wrap_rows += later.wrap_rows;
            visible_rows += later.visible_rows;
            hidden_rows += later.hidden_rows;
            return *this;
        }
    };
    /// A run of hidden lines and their wrap rows, each counted from the end of the run before, so that an
    /// edit moves every later run by changing a single one.
    struct HiddenSpan {
        size_t line_gap = 0;
        size_t lines = 0;
        size_t row_gap = 0;
        size_t rows = 0;

        HiddenSummary summary() const { return {line_gap + lines, row_gap + rows, row_gap, rows}; }
    };
    using HiddenSpans = SumTree<HiddenSpan>;

    /// Shortens or opens the folds at those start lines to fit the candidates there.
    void sync_folded_with_candidates(std::span<const size_t> start_lines);
    /// Moves the hidden runs from `edit.first_moved` on, or marks them stale where the edit reaches one.
    void shift_hidden_lines(const LineShift& edit);
    void rebuild_hidden_lines();
    /// Measures again the rows of the runs with those indexes.
    void measure_hidden_rows(const TextWrapper& wrapper, Range indexes);
    HiddenSpans::Cursor span_ending_after(size_t wrap_row) const;

    FoldList candidates_;
    FoldList folded_;
    /// Start lines of folds whose candidate an edit took away, for the next candidates to decide on.
    std::vector<size_t> unmatched_folds_;
    uint64_t generation_ = 0;

    /// The lines that the folds hide, in runs that neither touch nor overlap, and the rows of those lines.
    HiddenSpans hidden_;
    /// The generation that the runs follow, or none once an edit reached into one.
    std::optional<uint64_t> hidden_generation_ = 0;
    size_t wrap_row_count_ = 1;
    size_t projected_lines_ = 1;
};

}  // namespace quorbin::tamsi::base::input
