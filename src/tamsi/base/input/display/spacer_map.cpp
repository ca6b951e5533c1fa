/*
 * Places spacers, which are blocks of extra rows, among the rows of the folded text, and converts
 * between rows counted with and without them. Each entry stores its line and its anchor, the fold
 * row it stands before, as steps from the entry before it, and the sums over the entries give back
 * the absolute values. An edit therefore rewrites the entries of its lines and at most two later
 * ones, while the rest move along.
 */
#include "tamsi/base/input/display/spacer_map.h"

#include "support/saturating.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

// Sorts by line, with the spacers above a line before those below it. Equal ones keep the order
// they were given in, hence the stable sort.
void sort_for_display(std::vector<Spacer>& spacers) {
    // Spacers mostly come in the order of their lines, which is already the order on screen.
    const auto order = [](const Spacer& spacer) { return std::pair(spacer.line, !spacer.above); };
    if (!std::ranges::is_sorted(spacers, {}, order))
        std::ranges::stable_sort(spacers, {}, order);
}

void SpacerMap::rebuild(std::span<const Spacer> spacers, LineRows rows_of) {
    std::vector<Spacer> sorted(spacers.begin(), spacers.end());
    sort_for_display(sorted);
    std::vector<Place> places;
    places.reserve(sorted.size());
    size_t line = 0;
    size_t anchor = 0;
    place(sorted, line, anchor, rows_of, places);
    places_ = Places(std::move(places));
}

// `line` and `anchor` come in as the sums before the first new entry and go out as the sums after
// the last, which replace() needs to join on the later entries.
void SpacerMap::place(std::span<const Spacer> spacers, size_t& line, size_t& anchor, LineRows rows_of,
                      std::vector<Place>& places) {
    for (Spacer spacer : spacers) {
        const size_t from_line = std::exchange(line, std::max(line, spacer.line));
        spacer.line = line - from_line;
        const std::optional<Range> rows = rows_of(line);
        if (!rows) {
            // A line without rows still takes its step in lines, but leaves the anchor alone.
            places.push_back({spacer});
            continue;
        }
        // Shown lines keep the order of their rows, so an anchor never lies before the one before it.
        const size_t at = std::max(anchor, spacer.above ? rows->start : rows->end);
        // For a line on rows 10 and 11, a spacer above it is anchored at 10 and one below it at
        // 12.
        places.push_back({spacer, at - anchor, true});
        anchor = at;
    }
}

void SpacerMap::replace(Range lines, std::vector<Spacer> spacers, ptrdiff_t moved_lines, ptrdiff_t moved_rows,
                        LineRows rows_of) {
    sort_for_display(spacers);
    Range indexes = indexes_of(lines);
    const Summary before = places_.cursor_at(indexes.start).before();
    size_t line = before.lines;
    size_t anchor = before.anchor;
    std::vector<Place> places;
    places.reserve(spacers.size() + 1);
    place(spacers, line, anchor, rows_of, places);
    // The first shown spacer after them carries the move of the rows of all later ones, and the first one
    // after them the move of their lines.
    const auto next_shown = places_.find(indexes.end, [](const Summary& sum) { return sum.shown > 0; });
    // Takes the old anchor from the sums, moves it, and makes it a step from the last new one: 20
    // moved by 3 after an anchor of 15 gives 8.
    const auto moved_place = [&](const Places::Cursor& at) {
        const size_t old_anchor = at.before().anchor + at->from_previous;
        const size_t new_anchor = std::max(anchor, size_t(offset_by(old_anchor, moved_rows)));
        return Place{at->spacer, new_anchor - anchor, true};
    };
    // Swaps one entry for one, so `indexes` still holds for the splice at the end.
    if (next_shown && next_shown.index() > indexes.end)
        places_.splice(Range::sized(next_shown.index(), 1), {moved_place(next_shown)});
    // The entry after the replaced ones is taken out with them and put back with its new step,
    // even if it is hidden.
    if (const auto next = places_.cursor_at(indexes.end)) {
        Place moved = next.index() == next_shown.index() ? moved_place(next) : *next;
        const size_t old_line = next.before().lines + next->spacer.line;
        moved.spacer.line = std::max(line, size_t(offset_by(old_line, moved_lines))) - line;
        places.push_back(moved);
        ++indexes.end;
    }
    places_.splice(indexes, std::move(places));
}

Range SpacerMap::indexes_of(Range lines) const {
    if (places_.empty())
        return {};
    const auto first_of = [&](size_t line) {
        return places_.seek([&](const Summary& sum) { return sum.lines >= line; }).index();
    };
    const size_t first = first_of(lines.start);
    return {first, std::max(first, first_of(lines.end))};
}

Spacer SpacerMap::spacer_of(const Places::Cursor& at) {
    Spacer spacer = at->spacer;
    spacer.line += at.before().lines;
    return spacer;
}

SpacerRows SpacerMap::rows_at(const Places::Cursor& at) {
    return {spacer_of(at), at.before().anchor + at->from_previous, at.before().rows};
}

// Includes the spacers of hidden lines, which of_lines() leaves out.
std::vector<Spacer> SpacerMap::spacers_of(Range lines) const {
    const Range indexes = indexes_of(lines);
    std::vector<Spacer> spacers;
    spacers.reserve(indexes.size());
    for (auto at = places_.cursor_at(indexes.start); at && at.index() < indexes.end; ++at)
        spacers.push_back(spacer_of(at));
    return spacers;
}

// Spacers anchored at or before the row push it down: with two rows anchored at 5, row 4 stays and
// row 5 becomes 7.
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
    // The spacer found may start only after `display_row`, which then shows text.
    const SpacerRows entry = rows_at(at);
    return entry.display_rows().contains(display_row) ? std::optional(entry) : std::nullopt;
}

size_t SpacerMap::display_row_to_fold_row(size_t display_row) const {
    const auto at = first_ending_after(display_row);
    if (!at)
        return display_row - total_rows();
    const SpacerRows entry = rows_at(at);
    // A row inside a spacer goes to the text it belongs to: the first row of the line below it, or
    // the last row of the line above it.
    if (entry.display_rows().contains(display_row))
        return entry.spacer.above ? entry.anchor_row : entry.anchor_row - 1;
    return display_row - entry.rows_before;
}

std::vector<SpacerRows> SpacerMap::of_lines(Range lines) const {
    const Range indexes = indexes_of(lines);
    std::vector<SpacerRows> entries;
    for (auto at = places_.cursor_at(indexes.start); at && at.index() < indexes.end; ++at) {
        if (at->shown && at->spacer.rows > 0)
            entries.push_back(rows_at(at));
    }
    return entries;
}

}  // namespace quorbin::tamsi::base::input
