/*
 * Keeps the search hits in order as offsets from one to the next, so that an edit rewrites the
 * hits it touches and one more, and those behind move along. Lookups seek by summed offsets to a
 * hit near a position, then step back over earlier ones that still reach it. Reads turn the
 * offsets into absolute ranges through `placed`, and `replace` turns absolute ranges back into
 * offsets.
 */
#include "app/visual/find/hits.h"

#include "support/verify.h"

#include <optional>

namespace quorbin::application::visual::find {

// What comes before an entry sums to the start of the previous hit, and the entry's own ranges
// count from there.
FindHit FindHits::placed(const Entries::Cursor& entry) {
    return {entry->shown + entry.before().shown, entry->source + entry.before().source, entry->keep};
}

FindHit FindHits::operator[](std::size_t index) const {
    VERIFY(index < size());
    return placed(hits_.cursor_at(index));
}

std::size_t FindHits::first_shown_starting_at_or_after(std::size_t offset) const {
    return hits_.seek([&](const FindHitSummary& sum) { return sum.shown >= offset; }).index();
}

std::size_t FindHits::first_shown_ending_after(std::size_t offset) const {
    // The shown ranges do not overlap: only the one before can reach past `offset`.
    const std::size_t index = first_shown_starting_at_or_after(offset);
    // With a hit shown at 4 to 9, offset 6 gives that hit, and offset 9 the one after it.
    return index > 0 && (*this)[index - 1].shown.end > offset ? index - 1 : index;
}

std::size_t FindHits::first_source_starting_at_or_after(std::size_t offset) const {
    return hits_.seek([&](const FindHitSummary& sum) { return sum.source >= offset; }).index();
}

std::size_t FindHits::first_source_ending_at_or_after(std::size_t offset) const {
    // The ranges before are apart, but an empty one may stand at the end of the one before it.
    std::size_t index = first_source_starting_at_or_after(offset);
    // Neighbouring hits can share one source range, so this may step back more than once.
    while (index > 0 && (*this)[index - 1].source.end >= offset)
        --index;
    return index;
}

std::vector<Range> FindHits::sources_between(std::size_t from, std::size_t to) const {
    std::vector<Range> between;
    std::size_t index = first_source_starting_at_or_after(from);
    while (index > 0 && (*this)[index - 1].source.end > from)
        --index;
    for (auto entry = hits_.cursor_at(index); entry; ++entry) {
        const FindHit hit = placed(entry);
        if (hit.source.start >= to)
            break;
        // A range that only touches `from` is left out, and hits that share a source give it once.
        if (hit.source.end > from && (between.empty() || between.back() != hit.source))
            between.push_back(hit.source);
    }
    return between;
}

std::vector<std::pair<Range, bool>> FindHits::sources() const {
    std::vector<std::pair<Range, bool>> all;
    all.reserve(source_count());
    for (auto entry = hits_.begin(); entry; ++entry) {
        if (entry.index() == 0 || entry->new_source)
            all.emplace_back(placed(entry).source, entry->keep);
    }
    return all;
}

// The moves say how far the text behind the replaced hits shifted. With starts 10, 25 and 40,
// stored as 10, 15 and 15, dropping the middle one with a move of -5 puts the last at 35, stored
// as 25.
void FindHits::replace(Range replaced, std::span<const FindHit> hits, std::ptrdiff_t shown_moved,
                       std::ptrdiff_t source_moved) {
    replaced = replaced.clamped_to({0, size()});
    const auto first = hits_.cursor_at(replaced.start);
    const FindHitSummary base = first.before();
    std::optional<Range> previous;
    if (replaced.start > 0)
        previous = (*this)[replaced.start - 1].source;
    std::vector<Entry> entries;
    entries.reserve(hits.size() + 1);
    std::size_t shown_start = base.shown;
    std::size_t source_start = base.source;
    const auto add = [&](const FindHit& hit, bool new_source) {
        // Starts may repeat but not go back: the offsets are unsigned and the seeks need rising
        // sums.
        VERIFY(hit.shown.start >= shown_start && hit.source.start >= source_start);
        entries.push_back({hit.shown - shown_start, hit.source - source_start, hit.keep, new_source});
        shown_start = hit.shown.start;
        source_start = hit.source.start;
    };
    for (const FindHit& hit : hits) {
        add(hit, hit.source != previous);
        previous = hit.source;
    }
    // The first one after them is measured from the last of them.
    if (replaced.end < size()) {
        const auto next = hits_.cursor_at(replaced.end);
        FindHit moved = placed(next);
        moved.shown = moved.shown.shifted(shown_moved);
        moved.source = moved.source.shifted(source_moved);
        add(moved, moved.source != previous);
        // The splice takes out the old entry of this hit too, or it would be there twice.
        ++replaced.end;
    }
    hits_.splice(replaced, std::move(entries));
}

}  // namespace quorbin::application::visual::find
