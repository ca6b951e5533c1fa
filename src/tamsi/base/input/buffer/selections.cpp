/*
 * Moves the ends of selections and keeps an input's list of them in order. The list must never be
 * empty and its first entry is the active one, so sorting works on a copy or puts the active one
 * back.
 */
#include "tamsi/base/input/buffer/selections.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base::input {

void CursorSelection::set_range(Range range) {
    start = range.start;
    end = range.end;
}

void CursorSelection::set_head(size_t offset) {
    const size_t fixed = anchor();
    // A head that lands on the anchor keeps its direction. From 2 to 6 with the anchor at 2,
    // moving the head to 1 gives 1 to 2, reversed.
    if (offset != fixed)
        reversed = offset < fixed;
    set_range(Range::between(offset, fixed));
}

bool Selections::all_empty() const {
    return std::ranges::all_of(list_, &CursorSelection::empty);
}

std::vector<Range> Selections::sorted_ranges() const {
    std::vector<Range> ranges;
    ranges.reserve(size());
    for (const auto& selection : list_)
        ranges.push_back(selection.range());
    std::ranges::sort(ranges);
    return ranges;
}

void Selections::replace_all(std::vector<CursorSelection> list) {
    if (!list.empty())
        list_ = std::move(list);
}

void Selections::merge_overlapping() {
    if (size() < 2)
        return;
    const size_t active_id = active().id;
    std::ranges::stable_sort(list_, {}, &CursorSelection::start);

    std::vector<CursorSelection> merged;
    merged.reserve(size());
    for (const auto& selection : list_) {
        if (merged.empty() || selection.start > merged.back().end) {
            merged.push_back(selection);
            continue;
        }
        auto& kept = merged.back();
        // Only exact duplicates keep the goal column.
        if (kept.range() != selection.range())
            kept.preferred_column.reset();
        kept.end = std::max(kept.end, selection.end);
        if (selection.id == active_id) {
            kept.id = active_id;
            kept.reversed = selection.reversed;
        }
    }
    // The active id survives every merge, so it is found; the swap may leave the rest unsorted.
    std::iter_swap(merged.begin(), std::ranges::find(merged, active_id, &CursorSelection::id));
    list_ = std::move(merged);
}

}  // namespace quorbin::tamsi::base::input
