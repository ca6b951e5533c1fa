#include "tamsi/base/input/display/display_map.h"

namespace quorbin::tamsi::base::input {

void DisplayMap::set_settings(const WrapSettings& settings) {
    wrapper_.set_settings(settings);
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

void DisplayMap::on_text_changed_batch(const EditBatch& batch, std::optional<float> wrap_width) {
    folds_.adjust_folds_for_edits(batch);
    WrapSettings settings = wrapper_.settings();
    if (wrap_width)
        settings.wrap_width = wrap_width;
    if (batch.replaces_everything()) {
        wrapper_.reset(batch.after, settings);
    } else {
        wrapper_.update_batch(batch);
        wrapper_.set_settings(settings);
    }
    rebuild_fold_projection();
}

void DisplayMap::set_fold_candidates(std::vector<FoldRange> candidates) {
    folds_.set_candidates(std::move(candidates));
    rebuild_fold_projection();
}

void DisplayMap::update_fold_candidates_for_edits(FunctionRef<std::vector<FoldRange>(Range)> fetch,
                                                  std::span<const Range> changed) {
    const Rope& text = wrapper_.text();
    std::vector<Range> lines;
    std::vector<Range> bytes;
    for (Range range : changed) {
        range = range.clamped_to({0, text.size()});
        const Range touched{text.offset_to_row(range.start), text.offset_to_row(range.end) + 1};
        if (!lines.empty() && lines.back().touches(touched)) {
            lines.back() = lines.back().hull(touched);
            bytes.back() = bytes.back().hull(range);
        } else {
            lines.push_back(touched);
            bytes.push_back(range);
        }
    }
    std::vector<FoldRange> candidates;
    for (const Range range : bytes)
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
    folds_.set_hidden_rows(wrapper_, &kept);
    project_spacers(kept);
}

void DisplayMap::set_spacers(std::vector<Spacer> spacers) {
    if (spacers == spacers_)
        return;
    spacers_ = std::move(spacers);
    spacers_placed_ = false;
    project_spacers(wrapper_.take_kept_rows());
}

/// Finds the rows of every spacer's line again. Seeking each in the wrapper would make every key cost as
/// much as there are spacers, so the lines whose rows the wrapper kept keep their spacers' places: those
/// before the change as they were, those after it moved by the fold rows that the change added.
void DisplayMap::project_spacers(const KeptRows& kept) {
    const size_t lines = wrapper_.line_count();
    const bool follows =
        spacers_placed_ && kept.line_count == lines && spacers_generation_ == folds_.generation();
    const size_t fold_rows = folds_.row_count();
    const auto rows_of = [this](size_t line) { return fold_row_range(line); };
    if (follows) {
        const size_t tail = std::max(kept.leading, lines - std::min(kept.trailing, lines));
        spacer_map_.follow({kept.leading, tail}, ptrdiff_t(fold_rows) - ptrdiff_t(spacers_fold_rows_),
                           rows_of);
    } else {
        spacer_map_.rebuild(spacers_, rows_of);
    }
    spacers_placed_ = true;
    spacers_generation_ = folds_.generation();
    spacers_fold_rows_ = fold_rows;
}

std::optional<Range> DisplayMap::fold_row_range(size_t line) const {
    const Range rows = wrapper_.buffer_line_to_wrap_row_range(line);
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
    const bool below = prefer_below && spacer->anchor_row < folds_.row_count();
    return spacer_map_.fold_row_to_display_row(below ? spacer->anchor_row
                                                     : saturating_sub(spacer->anchor_row, 1));
}

SpacersBeside DisplayMap::spacer_rows_beside(size_t line) const {
    SpacersBeside beside;
    for (const SpacerRows& entry : spacer_map_.of_lines(Range::sized(line, 1)))
        (entry.spacer.above ? beside.above : beside.below) += entry.spacer.rows;
    return beside;
}

}  // namespace quorbin::tamsi::base::input
