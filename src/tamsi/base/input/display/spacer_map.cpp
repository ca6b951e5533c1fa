#include "tamsi/base/input/display/spacer_map.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

void SpacerMap::rebuild(std::span<const Spacer> spacers, LineRows rows_of) {
    spacers_.assign(spacers.begin(), spacers.end());
    // Spacers mostly come in the order of their lines, which is already the order on screen.
    const auto order = [](const Spacer& spacer) { return std::pair(spacer.line, !spacer.above); };
    if (!std::ranges::is_sorted(spacers_, {}, order))
        std::ranges::stable_sort(spacers_, {}, order);
    std::vector<Place> places;
    places.reserve(spacers_.size());
    size_t anchor = 0;
    place({0, spacers_.size()}, anchor, rows_of, places);
    places_ = Places(std::move(places));
}

void SpacerMap::place(Range indexes, size_t& anchor, LineRows rows_of, std::vector<Place>& places) const {
    for (size_t index = indexes.start; index < indexes.end; ++index) {
        const Spacer& spacer = spacers_[index];
        const std::optional<Range> rows = rows_of(spacer.line);
        if (!rows) {
            places.push_back({});
            continue;
        }
        // Shown lines keep the order of their rows, so an anchor never lies before the one before it.
        const size_t at = std::max(anchor, spacer.above ? rows->start : rows->end);
        places.push_back({at - anchor, spacer.rows, true});
        anchor = at;
    }
}

void SpacerMap::follow(Range lines, ptrdiff_t moved, LineRows rows_of) {
    const Range indexes = indexes_of(lines);
    const Places::Cursor first = places_.cursor_at(indexes.start);
    size_t anchor = first.before().anchor;
    std::vector<Place> places;
    place(indexes, anchor, rows_of, places);
    // The first shown spacer after the lines carries the move of all later ones.
    if (const auto next = places_.find(indexes.end, [](const Summary& sum) { return sum.shown > 0; })) {
        const ptrdiff_t old_anchor = ptrdiff_t(next.before().anchor + next->from_previous);
        const size_t new_anchor = size_t(std::max(ptrdiff_t(anchor), old_anchor + moved));
        std::vector<Place> moved_place{{new_anchor - anchor, next->rows, true}};
        places_.splice(Range::sized(next.index(), 1), std::move(moved_place));
    }
    places_.splice(indexes, std::move(places));
}

Range SpacerMap::indexes_of(Range lines) const {
    const auto first_of = [&](size_t line) {
        return size_t(std::ranges::lower_bound(spacers_, line, {}, &Spacer::line) - spacers_.begin());
    };
    return {first_of(lines.start), first_of(std::max(lines.start, lines.end))};
}

SpacerRows SpacerMap::rows_at(const Places::Cursor& at) const {
    return {spacers_[at.index()], at.before().anchor + at->from_previous, at.before().rows};
}

size_t SpacerMap::fold_row_to_display_row(size_t fold_row) const {
    const auto next = places_.seek([&](const Summary& sum) { return sum.anchor > fold_row; });
    return fold_row + (next ? next.before().rows : total_rows());
}

SpacerMap::Places::Cursor SpacerMap::first_ending_after(size_t display_row) const {
    return places_.seek([&](const Summary& sum) { return sum.anchor + sum.rows > display_row; });
}

std::optional<SpacerRows> SpacerMap::spacer_at(size_t display_row) const {
    const auto at = first_ending_after(display_row);
    if (!at)
        return std::nullopt;
    const SpacerRows entry = rows_at(at);
    return entry.display_rows().contains(display_row) ? std::optional(entry) : std::nullopt;
}

size_t SpacerMap::display_row_to_fold_row(size_t display_row) const {
    const auto at = first_ending_after(display_row);
    if (!at)
        return display_row - total_rows();
    const SpacerRows entry = rows_at(at);
    if (entry.display_rows().contains(display_row))
        return entry.spacer.above ? entry.anchor_row : entry.anchor_row - 1;
    return display_row - entry.rows_before;
}

std::vector<SpacerRows> SpacerMap::of_lines(Range lines) const {
    const Range indexes = indexes_of(lines);
    std::vector<SpacerRows> entries;
    for (auto at = places_.cursor_at(indexes.start); at && at.index() < indexes.end; ++at) {
        if (at->shown && at->rows > 0)
            entries.push_back(rows_at(at));
    }
    return entries;
}

}  // namespace quorbin::tamsi::base::input
