/*
 * Maps between buffer lines and display rows by way of wrap rows and fold rows. Changes to the
 * wrapping or the folds end in rebuild_fold_projection, which returns at once if the revision is
 * the same and otherwise brings first the folds and then the spacers up to date. Edits are also
 * recorded as line shifts, since the placed spacers keep their old line numbers until that
 * projection. Queries run through the same layers in one direction or the other, so they need the
 * projection to be current.
 */
#include "tamsi/base/input/display/display_map.h"

namespace quorbin::tamsi::base::input {

namespace {

/// Runs of edited lines beyond this many become one.
constexpr size_t most_edited_runs = 32;

}  // namespace

void DisplayMap::set_settings(const WrapSettings& settings, std::optional<Range> first_lines) {
    if (WrapSettings other = wrapper_.settings(); other != settings) {
        ++layout_generation_;
        // With the new width copied in, a difference that remains lies in another setting. Going
        // from width 400 to 500 alone raises only the first counter; changing anything else raises
        // both.
        other.wrap_width = settings.wrap_width;
        if (other != settings)
            ++spacers_layout_generation_;
    }
    wrapper_.set_settings(settings, first_lines);
    rebuild_fold_projection();
}

void DisplayMap::rewrap_stale(size_t lines) {
    wrapper_.rewrap_stale(lines);
    // Wrapping a line anew can change how many rows it has, which moves the fold rows and spacers
    // after it.
    rebuild_fold_projection();
}

void DisplayMap::rewrap_stale_among(Range lines) {
    wrapper_.rewrap_stale_among(lines);
    rebuild_fold_projection();
}

void DisplayMap::settle_wrapping() {
    wrapper_.settle();
    rebuild_fold_projection();
}

void DisplayMap::set_font_spans(std::vector<FontSpan> spans) {
    wrapper_.set_font_spans(std::move(spans));
    rebuild_fold_projection();
}

void DisplayMap::replace_font_spans(Range indexes, std::vector<FontSpan> spans) {
    wrapper_.replace_font_spans(indexes, std::move(spans));
    rebuild_fold_projection();
}

void DisplayMap::set_inline_metrics(std::vector<InlineMetric> metrics) {
    wrapper_.set_inline_metrics(std::move(metrics));
    rebuild_fold_projection();
}

void DisplayMap::replace_inline_metrics(Range bytes, std::vector<InlineMetric> metrics) {
    wrapper_.replace_inline_metrics(bytes, std::move(metrics));
    rebuild_fold_projection();
}

void DisplayMap::on_text_changed_batch(const EditBatch& batch, std::optional<float> wrap_width,
                                       std::optional<Range> wrapped_at_once) {
    // Looked up once here, for the line shifts as well as for the wrapper.
    const BatchPoints points = batch.points();
    const std::vector<LineShift> shifts = batch.line_shifts(points);
    folds_.adjust_folds_for_edits(shifts);
    follow_edited_lines(shifts);
    // An edit within a line that leaves as many lines moves no spacer, and most edits of a Replace All do
    // that.
    if (!spacer_map_.empty())
        std::ranges::copy_if(shifts, std::back_inserter(unplaced_shifts_),
                             [](const LineShift& shift) { return !shift.keeps_every_line(); });
    // Starting from the current settings means that only the width can differ below, so the
    // spacers' own layout generation stays as it is.
    WrapSettings settings = wrapper_.settings();
    if (wrap_width && settings.wrap_width != wrap_width) {
        settings.wrap_width = wrap_width;
        ++layout_generation_;
    }
    if (batch.replaces_everything()) {
        wrapper_.reset(batch.after, settings);
    } else {
        wrapper_.update_batch(batch, points, wrapped_at_once);
        wrapper_.set_settings(settings);
    }
    rebuild_fold_projection();
}

void DisplayMap::set_fold_candidates(std::vector<FoldRange> candidates) {
    folds_.set_candidates(std::move(candidates));
    rebuild_fold_projection();
}

void DisplayMap::set_fold_candidate_list(FoldList candidates) {
    folds_.set_candidates(std::move(candidates));
    rebuild_fold_projection();
}

void DisplayMap::update_fold_candidates_for_edits(FunctionRef<std::vector<FoldRange>(Range lines)> fetch,
                                                  std::span<const Range> changed,
                                                  std::span<const RangePoints> known_points) {
    std::vector<RangePoints> looked_up;
    // The given points count only if there is one for each changed range. Otherwise the ranges are
    // cut to the text before their points are looked up.
    if (known_points.size() != changed.size()) {
        const Rope& text = wrapper_.text();
        std::vector<Range> clamped;
        clamped.reserve(changed.size());
        for (const Range range : changed)
            clamped.push_back(range.clamped_to({0, text.size()}));
        looked_up = points_of(text, clamped);
    }
    const std::span<const RangePoints> points = looked_up.empty() ? known_points : looked_up;
    std::vector<Range> lines;
    for (const RangePoints& at : points) {
        const Range touched{at.start.row, at.end.row + 1};
        // Comparing with the last run is enough because the ranges ascend. Changes in rows 4 to 5
        // and 5 to 8 give 4..6 and 5..9, which become 4..9, so row 5 is fetched once.
        if (!lines.empty() && lines.back().touches(touched))
            lines.back() = lines.back().hull(touched);
        else
            lines.push_back(touched);
    }
    std::vector<FoldRange> candidates;
    for (const Range range : lines)
        std::ranges::copy(fetch(range), std::back_inserter(candidates));
    folds_.merge_candidates_for_edits(lines, std::move(candidates));
    rebuild_fold_projection();
}

void DisplayMap::set_folded(size_t line, bool folded) {
    folds_.set_folded(line, folded);
    rebuild_fold_projection();
}

void DisplayMap::set_all_folded(bool folded) {
    folds_.set_all_folded(folded);
    rebuild_fold_projection();
}

void DisplayMap::rebuild_fold_projection() {
    if (projected_revision_ == revision())
        return;
    projected_revision_ = revision();
    const KeptRows kept = wrapper_.take_kept_rows();
    // The folds go first, since spacers are placed by fold rows.
    folds_.set_hidden_rows(wrapper_, &kept);
    project_spacers(kept);
}

void DisplayMap::set_spacers(std::vector<Spacer> spacers) {
    if (std::ranges::equal(spacers, spacer_map_.list()))
        return;
    // The new spacers already count lines in the current text, so shifts that waited for the old
    // ones must not move them.
    unplaced_shifts_.clear();
    spacer_map_.rebuild(spacers, [this](size_t line) { return fold_row_range(line); });
    // The next projection measures from here how far the fold rows have moved.
    spacers_generation_ = folds_.generation();
    spacers_fold_rows_ = folds_.row_count();
    ++spacer_revision_;
}

void DisplayMap::replace_spacers(Range lines, std::vector<Spacer> spacers) {
    std::erase_if(spacers, [&](const Spacer& spacer) { return !lines.contains(spacer.line); });
    // The comparison below goes element by element, so both lists must be in the same order.
    sort_for_display(spacers);
    if (spacers == spacer_map_.spacers_of(lines))
        return;
    // The zeros say that no lines or fold rows were added, so spacers after these lines move only
    // by the spacer rows that changed.
    spacer_map_.replace(lines, std::move(spacers), 0, 0,
                        [this](size_t line) { return fold_row_range(line); });
    ++spacer_revision_;
}

/// Seeking the rows of every spacer's line in the wrapper would make every key cost as much as there are
/// spacers, so the lines whose rows the wrapper kept keep their spacers' places: those before the change as
/// they were, those after it moved by the lines and the fold rows that the change added. Only the spacers of
/// the lines between go with their lines through the edits one by one.
void DisplayMap::project_spacers(const KeptRows& kept) {
    // Taken out even if there are no spacers, so that no shift is applied twice or to spacers set
    // later.
    const std::vector<LineShift> shifts = std::exchange(unplaced_shifts_, {});
    const size_t fold_rows = folds_.row_count();
    if (!spacer_map_.empty()) {
        const auto rows_of = [this](size_t line) { return fold_row_range(line); };
        const auto follow_shifts = [&](std::vector<Spacer> spacers) {
            for (Spacer& spacer : spacers) {
                // Each shift takes the line that the one before it gave, so they must run in
                // order.
                for (const LineShift& shift : shifts)
                    spacer.line = shift.nearest_line_after(spacer.line);
            }
            return spacers;
        };
        // Kept rows tell only what the wrapper changed. After a change of the folds, rows may have
        // appeared or gone elsewhere too, so all spacers are placed anew.
        if (spacers_generation_ == folds_.generation()) {
            const size_t tail = kept.line_count - std::min(kept.trailing, kept.line_count);
            const Range changed{kept.leading, std::max(kept.leading, tail)};
            spacer_map_.replace(changed, follow_shifts(spacer_map_.spacers_of(changed)),
                                signed_diff(wrapper_.line_count(), kept.line_count),
                                signed_diff(fold_rows, spacers_fold_rows_), rows_of);
        } else {
            spacer_map_.rebuild(follow_shifts(spacer_map_.list()), rows_of);
        }
    }
    // Stored without spacers too, so that the next difference starts from this projection.
    spacers_generation_ = folds_.generation();
    spacers_fold_rows_ = fold_rows;
}

void DisplayMap::follow_edited_lines(std::span<const LineShift> shifts) {
    // Earlier runs are moved before the new one is added, because the new one already counts lines
    // as they are after this shift.
    for (const LineShift& shift : shifts) {
        if (!shift.keeps_every_line()) {
            for (Range& lines : edited_lines_)
                lines = {shift.nearest_line_after(lines.start), shift.nearest_line_after(lines.end - 1) + 1};
        }
        edited_lines_.push_back({shift.first, shift.last_written + 1});
        // Merging leaves at most 32 runs, so at least 33 more edits pass before the next merge.
        if (edited_lines_.size() > 2 * most_edited_runs)
            normalize_edited_lines();
    }
}

void DisplayMap::normalize_edited_lines() {
    auto merged = union_of(std::move(edited_lines_));
    // The single run also covers unedited lines between the edits: callers may get too many lines,
    // but no edited one is lost.
    if (merged.size() > most_edited_runs)
        merged = {{merged.front().start, merged.back().end}};
    edited_lines_ = std::move(merged);
}

std::vector<Range> DisplayMap::take_edited_lines() {
    normalize_edited_lines();
    std::vector<Range> lines = std::exchange(edited_lines_, {});
    // Runs may reach past the last line; what lies wholly beyond it becomes empty and is dropped.
    for (Range& run : lines)
        run = run.clamped_to({0, wrapper_.line_count()});
    std::erase_if(lines, [](Range run) { return run.empty(); });
    return lines;
}

std::optional<Range> DisplayMap::fold_row_range(size_t line) const {
    const Range rows = wrapper_.buffer_line_to_wrap_row_range(line);
    // The first wrap row stands for the whole line, which relies on folds hiding or showing all
    // rows of a line together.
    if (rows.empty() || folds_.is_hidden(rows.start))
        return std::nullopt;
    return Range::sized(folds_.nearest_visible_row(rows.start), rows.size());
}

size_t DisplayMap::wrap_row_to_display_row(size_t wrap_row) const {
    return spacer_map_.fold_row_to_display_row(folds_.nearest_visible_row(wrap_row));
}

size_t DisplayMap::display_row_to_wrap_row(size_t row) const {
    return folds_.fold_row_to_wrap_row(spacer_map_.display_row_to_fold_row(row));
}

size_t DisplayMap::buffer_line_to_display_row(size_t line) const {
    return wrap_row_to_display_row(wrapper_.buffer_line_to_wrap_row_range(line).start);
}

std::optional<Range> DisplayMap::buffer_line_to_display_row_range(size_t line) const {
    const auto rows = fold_row_range(line);
    if (!rows)
        return std::nullopt;
    // The size carries over as long as no spacer stands between the rows of one line.
    return Range::sized(spacer_map_.fold_row_to_display_row(rows->start), rows->size());
}

size_t DisplayMap::display_row_to_buffer_line(size_t row) const {
    return wrapper_.wrap_row_to_buffer_line(display_row_to_wrap_row(row));
}

size_t DisplayMap::display_row_column_to_offset(size_t row, size_t column) const {
    return wrapper_.display_point_to_offset({.row = display_row_to_wrap_row(row), .column = column});
}

size_t DisplayMap::offset_to_display_row(size_t offset, Affinity affinity) const {
    return wrap_row_to_display_row(wrapper_.offset_to_display_point(offset, affinity).row);
}

size_t DisplayMap::next_visible_line(size_t line) const {
    return std::min(folds_.next_unhidden_line(line), wrapper_.line_count());
}

size_t DisplayMap::text_display_row(size_t row, bool prefer_below) const {
    row = std::min(row, row_count() - 1);
    const std::optional<SpacerRows> spacer = spacer_map_.spacer_at(row);
    if (!spacer)
        return row;
    // The anchor is the fold row just below the spacer. With 5 fold rows, a spacer at the very end
    // has anchor 5, so even a caller that prefers below gets row 4. At anchor 0 the subtraction
    // stops at 0, which gives the row below instead.
    const bool below = prefer_below && spacer->anchor_row < folds_.row_count();
    return spacer_map_.fold_row_to_display_row(below ? spacer->anchor_row
                                                     : saturating_sub(spacer->anchor_row, 1));
}

SpacersBeside DisplayMap::spacer_rows_beside(size_t line) const {
    SpacersBeside beside;
    // A line can have several spacers on each side, so their rows add up: 2 and 1 above and 3
    // below give 3 and 3.
    for (const SpacerRows& entry : spacer_map_.of_lines(Range::sized(line, 1)))
        (entry.spacer.above ? beside.above : beside.below) += entry.spacer.rows;
    return beside;
}

}  // namespace quorbin::tamsi::base::input
