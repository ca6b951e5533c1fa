#pragma once

#include "tamsi/base/input/display/fold_map.h"
#include "tamsi/base/input/display/spacer_map.h"
#include "tamsi/base/input/display/text_wrapper.h"

namespace quorbin::tamsi::base::input {

struct SpacersBeside {
    size_t above = 0;
    size_t below = 0;

    bool operator==(const SpacersBeside&) const = default;
};

/// Which row on screen shows which text. Soft wrapping turns buffer lines into wrap rows, folding leaves fold
/// rows of them, and spacers go between those to make display rows. No query fails: what lies past the end
/// counts as the end.
class DisplayMap {
public:
    const TextWrapper& wrapper() const { return wrapper_; }
    const FoldMap& folds() const { return folds_; }
    const SpacerMap& spacer_map() const { return spacer_map_; }
    /// Grows whenever the wrapping or the folds change.
    uint64_t revision() const { return wrapper_.version() + folds_.generation(); }
    /// Grows whenever the rows of every line may have changed: with the font, the width or the tab size.
    uint64_t layout_generation() const { return layout_generation_; }
    /// Grows as `layout_generation` does but for a new width alone, which only moves the spacers with their
    /// lines' rows.
    uint64_t spacers_layout_generation() const { return spacers_layout_generation_; }
    /// Grows whenever the spacers change, but not when they only move with their lines.
    uint64_t spacer_revision() const { return spacer_revision_; }

    /// A new width alone may leave some rows for later, as `TextWrapper::set_settings` says.
    void set_settings(const WrapSettings& settings, std::optional<Range> first_lines = {});
    bool has_stale_rows() const { return wrapper_.has_stale_rows(); }
    /// Wraps the next `lines` lines that have the rows of an earlier width.
    void rewrap_stale(size_t lines);
    /// Wraps those among `lines` that have the rows of an earlier width.
    void rewrap_stale_among(Range lines);
    /// Wraps every line that has the rows of an earlier width, for what needs the rows of the whole text.
    void settle_wrapping();
    void set_font_spans(std::vector<FontSpan> spans);
    /// Replaces the font spans with the given indexes.
    void replace_font_spans(Range indexes, std::vector<FontSpan> spans);
    void set_inline_metrics(std::vector<InlineMetric> metrics);
    /// Replaces the inline metrics that touch `bytes`.
    void replace_inline_metrics(Range bytes, std::vector<InlineMetric> metrics);
    /// Follows a batch of edits. A new `wrap_width` that comes with them spares a new text a second wrapping.
    /// Of a batch that edits many lines, only those among `wrapped_at_once` are wrapped at once, as
    /// `TextWrapper::update_batch` says.
    void on_text_changed_batch(const EditBatch& batch, std::optional<float> wrap_width = {},
                               std::optional<Range> wrapped_at_once = {});

    void set_fold_candidates(std::vector<FoldRange> candidates);
    /// The same for a list that `FoldMap::candidate_list` made.
    void set_fold_candidate_list(FoldList candidates);
    /// Replaces the candidates around the ascending byte ranges `changed` by what `fetch` gives for the lines
    /// they touch. `points` are those of `changed`, where the caller knows them; else they are looked up.
    void update_fold_candidates_for_edits(FunctionRef<std::vector<FoldRange>(Range lines)> fetch,
                                          std::span<const Range> changed,
                                          std::span<const RangePoints> points = {});
    void set_folded(size_t line, bool folded);
    void toggle_fold(size_t line) { set_folded(line, !folds_.is_folded_at(line)); }
    void set_all_folded(bool folded);

    /// Those of lines that are hidden or missing get no rows. Edits move them with their lines.
    void set_spacers(std::vector<Spacer> spacers);
    /// Gives the lines `lines` the spacers of them among `spacers`, in place of those they had.
    void replace_spacers(Range lines, std::vector<Spacer> spacers);
    /// The lines that edits have written since the last call, ascending, whose spacers may have changed.
    std::vector<Range> take_edited_lines();

    size_t row_count() const { return folds_.row_count() + spacer_map_.total_rows(); }
    /// For a hidden line, the row of its fold.
    size_t buffer_line_to_display_row(size_t line) const;
    /// The rows of its text. None for a hidden line.
    std::optional<Range> buffer_line_to_display_row_range(size_t line) const;
    /// A spacer row gives the line that it belongs to.
    size_t display_row_to_buffer_line(size_t row) const;
    /// A spacer row gives the nearest row of its line.
    size_t display_row_to_wrap_row(size_t row) const;
    size_t display_row_column_to_offset(size_t row, size_t column) const;
    /// For a hidden offset, the row of its fold.
    size_t offset_to_display_row(size_t offset, Affinity affinity = Affinity::RowStart) const;
    /// The first line after `line` that is not hidden, or the number of lines.
    size_t next_visible_line(size_t line) const;

    bool is_spacer_row(size_t row) const { return spacer_map_.spacer_at(row).has_value(); }
    /// `row` if it shows text, else the nearest such row on the preferred side, else on the other.
    size_t text_display_row(size_t row, bool prefer_below) const;
    SpacersBeside spacer_rows_beside(size_t line) const;

private:
    std::optional<Range> fold_row_range(size_t line) const;
    size_t wrap_row_to_display_row(size_t wrap_row) const;
    void rebuild_fold_projection();
    void project_spacers(const KeptRows& kept);
    void follow_edited_lines(std::span<const LineShift> shifts);
    /// Merges the edited lines that touch, and keeps only a few runs of them.
    void normalize_edited_lines();

    TextWrapper wrapper_;
    FoldMap folds_;
    SpacerMap spacer_map_;
    /// What edits did to the lines since the spacers were placed: their lines still count from before.
    std::vector<LineShift> unplaced_shifts_;
    /// The fold generation and the number of fold rows when the spacers were placed.
    uint64_t spacers_generation_ = 0;
    size_t spacers_fold_rows_ = 0;
    uint64_t projected_revision_ = 0;
    uint64_t layout_generation_ = 0;
    uint64_t spacers_layout_generation_ = 0;
    uint64_t spacer_revision_ = 0;
    std::vector<Range> edited_lines_;
};

}  // namespace quorbin::tamsi::base::input
