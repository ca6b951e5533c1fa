#include "tamsi/base/input/display/spacer_map.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base::input {

void SpacerMap::rebuild(std::vector<SpacerRows> entries) {
    entries_ = std::move(entries);
    const auto place = [](const SpacerRows& entry) {
        return std::pair(entry.anchor_row, entry.spacer.above);
    };
    // Spacers mostly come in the order of their lines, which is already the order on screen.
    if (!std::ranges::is_sorted(entries_, {}, place))
        std::ranges::stable_sort(entries_, {}, place);
    total_rows_ = 0;
    for (SpacerRows& entry : entries_)
        entry.rows_before = std::exchange(total_rows_, total_rows_ + entry.spacer.rows);
}

size_t SpacerMap::fold_row_to_display_row(size_t fold_row) const {
    const auto next = std::ranges::upper_bound(entries_, fold_row, {}, &SpacerRows::anchor_row);
    return fold_row + (next == entries_.end() ? total_rows_ : next->rows_before);
}

const SpacerRows* SpacerMap::first_ending_after(size_t display_row) const {
    const auto entry = std::ranges::upper_bound(
        entries_, display_row, {}, [](const SpacerRows& rows) { return rows.display_rows().end; });
    return entry == entries_.end() ? nullptr : &*entry;
}

const SpacerRows* SpacerMap::spacer_at(size_t display_row) const {
    const SpacerRows* entry = first_ending_after(display_row);
    return entry && entry->display_rows().contains(display_row) ? entry : nullptr;
}

size_t SpacerMap::display_row_to_fold_row(size_t display_row) const {
    const SpacerRows* entry = first_ending_after(display_row);
    if (entry && entry->display_rows().contains(display_row))
        return entry->spacer.above ? entry->anchor_row : entry->anchor_row - 1;
    return display_row - (entry ? entry->rows_before : total_rows_);
}

std::span<const SpacerRows> SpacerMap::of_lines(Range lines) const {
    const auto first_of = [&](size_t line) {
        return std::ranges::lower_bound(entries_, line, {},
                                        [](const SpacerRows& entry) { return entry.spacer.line; });
    };
    return {first_of(lines.start), first_of(std::max(lines.start, lines.end))};
}

}  // namespace quorbin::tamsi::base::input
