/*
 * Turns fold ranges into gaps between consecutive starts plus lengths, and keeps them in a tree
 * that sums them. Absolute lines are never stored: a walk adds up the gaps, and a lookup adds an
 * entry's own gap to the sum before its cursor. Lookups seek by the summed starts or by the
 * furthest end line in a subtree. Changes splice one or two neighbouring entries, and inserting or
 * erasing also corrects the gap of the entry that follows, so that later ranges stay where they
 * are.
 */
#include "tamsi/base/input/display/fold_list.h"

#include "support/verify.h"

#include <algorithm>
#include <iterator>

namespace quorbin::tamsi::base::input {

FoldList::FoldList(std::span<const FoldRange> ranges) {
    std::vector<Entry> entries;
    entries.reserve(ranges.size());
    size_t previous = 0;
    for (const FoldRange range : ranges) {
        // Both differences below are unsigned, so a range out of order would wrap around to a huge
        // value. Equal starts are fine and give a gap of 0: {2,5}, {4,4}, {9,12} become gaps 2, 2,
        // 5 with lengths 3, 0, 3.
        VERIFY(range.start_line >= previous && range.end_line >= range.start_line);
        entries.push_back({range.start_line - previous, range.end_line - range.start_line});
        previous = range.start_line;
    }
    entries_ = Entries(std::move(entries));
}

std::vector<FoldRange> FoldList::to_vector() const {
    std::vector<FoldRange> ranges;
    ranges.reserve(size());
    size_t start = 0;
    for (const Entry& entry : entries_) {
        start += entry.from_previous;
        ranges.push_back({start, start + entry.length});
    }
    return ranges;
}

bool FoldList::operator==(const FoldList& other) const {
    if (is_same(other))
        return true;
    if (size() != other.size())
        return false;
    auto theirs = other.entries_.begin();
    for (const Entry& entry : entries_) {
        if (entry.from_previous != theirs->from_previous || entry.length != theirs->length)
            return false;
        ++theirs;
    }
    return true;
}

FoldRange FoldList::range_at(const Entries::Cursor& at) {
    // Reads the entry itself, so the cursor must not be at the end.
    const size_t start = at.before().lines + at->from_previous;
    return {start, start + at->length};
}

FoldList::Entries::Cursor FoldList::first_starting_from(size_t line) const {
    return entries_.seek([&](const Summary& sum) { return sum.lines >= line; });
}

std::optional<FoldRange> FoldList::starting_at(size_t line) const {
    if (line == 0) {
        const auto at = entries_.begin();
        return at && at->from_previous == 0 ? std::optional(range_at(at)) : std::nullopt;
    }
    // The gutter asks this of every line it shows, so it keeps nothing of the tree.
    const auto place = entries_.place(&Summary::lines, line - 1);
    if (!place.item || place.before.lines + place.item->from_previous != line)
        return std::nullopt;
    return FoldRange{line, line + place.item->length};
}

FoldList::Entries::Cursor FoldList::next_reaching(size_t index, size_t starts_before, size_t line) const {
    // `before.lines + run.reach` is the furthest absolute end line in a run of entries, so a whole
    // run that ends above `line` is passed over at once.
    auto at = entries_.find_after_sum(
        index, [&](const Summary& before, const Summary& run) { return before.lines + run.reach >= line; });
    // Later entries start no earlier than this one, so none of them can qualify either.
    if (at && range_at(at).start_line >= starts_before)
        return entries_.cursor_at(size());
    return at;
}

std::vector<FoldRange> FoldList::reaching(Range starts, size_t line) const {
    std::vector<FoldRange> found;
    if (starts.empty())
        return found;
    for (auto at = next_reaching(first_starting_from(starts.start).index(), starts.end, line); at;
         at = next_reaching(at.index() + 1, starts.end, line))
        found.push_back(range_at(at));
    return found;
}

std::vector<FoldRange> FoldList::reaching_any(std::span<const Range> lines) const {
    // A lookup costs a descent for each range found, a walk every range: past so many runs of lines, as a
    // Replace All leaves, the walk costs less.
    constexpr size_t ranges_a_run = 16;
    // With 10 runs, lists of more than 160 ranges are looked up and shorter ones walked. Lookups
    // append run by run, so the result may repeat ranges and not ascend; a caller that needs
    // neither must sort and deduplicate, as `merge_candidates_for_edits` does.
    if (lines.size() * ranges_a_run < size()) {
        std::vector<FoldRange> found;
        for (const Range run : lines)
            std::ranges::copy(reaching({0, run.end}, run.start), std::back_inserter(found));
        return found;
    }
    std::vector<FoldRange> found;
    auto run = lines.begin();
    size_t start = 0;
    for (const Entry& entry : entries_) {
        start += entry.from_previous;
        // The ranges ascend by their starts, so a run that ends by this one's start has no later ones.
        while (run != lines.end() && run->end <= start)
            ++run;
        if (run == lines.end())
            break;
        // Every later run starts after this one: a range that ends before it reaches none of them.
        if (start + entry.length >= run->start)
            found.push_back({start, start + entry.length});
    }
    return found;
}

std::optional<FoldRange> FoldList::innermost_reaching(Range starts, size_t line) const {
    const std::vector<FoldRange> around = reaching(starts, line);
    return around.empty() ? std::nullopt : std::optional(around.back());
}

void FoldList::insert_at(size_t index, FoldRange range) {
    VERIFY(range.end_line >= range.start_line);
    const size_t base = entries_.cursor_at(index).before().lines;
    std::vector<Entry> entries{{range.start_line - base, range.end_line - range.start_line}};
    if (index < size()) {
        const Entry next = entries_[index];
        entries.push_back({base + next.from_previous - range.start_line, next.length});
    }
    // Replaces the following entry if there is one, and nothing when appending. The size has to be
    // read before `entries` is moved from.
    const Range replaced = Range::sized(index, entries.size() - 1);
    entries_.splice(replaced, std::move(entries));
}

void FoldList::erase_at(size_t index) {
    const Entry gone = entries_[index];
    std::vector<Entry> entries;
    if (index + 1 < size()) {
        const Entry next = entries_[index + 1];
        // The next entry takes over the erased gap, or it and all later ranges would move up.
        entries.push_back({gone.from_previous + next.from_previous, next.length});
    }
    const Range replaced = Range::sized(index, entries.size() + 1);
    entries_.splice(replaced, std::move(entries));
}

void FoldList::insert(FoldRange range) {
    insert_at(entries_.seek([&](const Summary& sum) { return sum.lines > range.start_line; }).index(), range);
}

void FoldList::erase(FoldRange range) {
    // Several ranges may share a start line, so each is compared in full. The loop ends with the
    // erasure, as the cursor belongs to the tree before the change.
    for (auto at = first_starting_from(range.start_line); at && range_at(at).start_line == range.start_line;
         ++at) {
        if (range_at(at) == range)
            return erase_at(at.index());
    }
}

void FoldList::set(FoldRange range) {
    VERIFY(range.end_line >= range.start_line);
    const auto at = first_starting_from(range.start_line);
    if (!at || range_at(at).start_line != range.start_line)
        return insert_at(at.index(), range);
    // The start stays the same, so the gap does too and the next entry needs no correction.
    std::vector<Entry> entries{{at->from_previous, range.end_line - range.start_line}};
    entries_.splice(Range::sized(at.index(), 1), std::move(entries));
}

void FoldList::shift_from(size_t line, ptrdiff_t delta) {
    const auto at = first_starting_from(line);
    if (!at || delta == 0)
        return;
    std::vector<Entry> entries{{offset_by(at->from_previous, delta), at->length}};
    entries_.splice(Range::sized(at.index(), 1), std::move(entries));
}

}  // namespace quorbin::tamsi::base::input
