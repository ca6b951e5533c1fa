#pragma once

#include "support/range.h"
#include "tamsi/base/input/display/fold_list.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

class TextWrapper;
struct EditBatch;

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
    /// The same for only the candidates that touch `lines`, which ascend. It costs what the lines touch.
    void merge_candidates_for_edits(std::span<const Range> lines, std::vector<FoldRange> candidates);
    /// Drops the ranges that are edited before their last line, and moves those below an edit. It costs what
    /// the edits touch.
    void adjust_folds_for_edits(const EditBatch& batch);

    /// Brings the projection up to date; the calls below need that.
    void set_hidden_rows(const TextWrapper& wrapper);

    size_t row_count() const { return wrap_row_count_ - hidden_total_; }
    bool is_hidden(size_t wrap_row) const;
    /// The fold row of `wrap_row`, or of the last visible row before it.
    size_t nearest_visible_row(size_t wrap_row) const;
    /// A row past the last counts as the last.
    size_t fold_row_to_wrap_row(size_t fold_row) const;
    /// The first line after `line` that no fold hides, which may lie past the text.
    size_t next_unhidden_line(size_t line) const;

private:
    struct HiddenRows {
        Range rows;
        size_t hidden_before = 0;
    };

    /// Shortens or opens the folds at those start lines to fit the candidates there.
    void sync_folded_with_candidates(std::span<const size_t> start_lines);
    const HiddenRows* span_ending_after(size_t wrap_row) const;

    FoldList candidates_;
    FoldList folded_;
    /// Start lines of folds whose candidate an edit took away, for the next candidates to decide on.
    std::vector<size_t> unmatched_folds_;
    uint64_t generation_ = 0;

    /// The lines that the folds hide, ascending and apart.
    std::vector<Range> hidden_lines_;
    std::vector<HiddenRows> hidden_rows_;
    size_t hidden_total_ = 0;
    size_t wrap_row_count_ = 1;
};

}  // namespace quorbin::tamsi::base::input
