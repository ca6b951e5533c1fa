/*
 * Flattens the sections of a list into one vector of rows with a parallel vector of sizes, and
 * answers lookups and key steps from it. `prepare_if_needed` has to run before the lookups reflect
 * new lengths. Lengths {2, 0, 1} give the rows header, item, item, footer, header, item, footer at
 * positions 0 to 6.
 */
#include "tamsi/component/list/rows_cache.h"

#include <algorithm>
#include <numeric>
#include <span>

namespace quorbin::tamsi::lists {

void RowsCache::prepare_if_needed(std::vector<std::size_t> section_lengths, MeasuredSizes sizes) {
    // A size that is not a number never equals itself, so such a list is rebuilt each time.
    if (section_lengths == sections_ && sizes == measured_sizes_)
        return;
    sections_ = std::move(section_lengths);
    measured_sizes_ = sizes;

    std::vector<RowEntry> entries;
    std::vector<Size> entry_sizes;
    const std::size_t total = std::reduce(sections_.begin(), sections_.end());
    // Room for a header and a footer per section; empty sections leave some of it unused.
    entries.reserve(total + 2 * sections_.size());
    entry_sizes.reserve(entries.capacity());
    for (std::size_t section = 0; section < sections_.size(); ++section) {
        if (sections_[section] == 0)
            continue;
        entries.push_back({RowEntry::SectionHeader, {.section = section}});
        entry_sizes.push_back(sizes.section_header);
        for (std::size_t row = 0; row < sections_[section]; ++row) {
            entries.push_back({RowEntry::Entry, {.section = section, .row = row}});
            entry_sizes.push_back(sizes.item);
        }
        entries.push_back({RowEntry::SectionFooter, {.section = section}});
        entry_sizes.push_back(sizes.section_footer);
    }
    // New vectors replace the old ones, so whoever still holds those of an earlier frame sees them
    // unchanged.
    entries_ = std::make_shared<const std::vector<RowEntry>>(std::move(entries));
    entry_sizes_ = std::make_shared<const std::vector<Size>>(std::move(entry_sizes));
    total_items_ = total;
}

std::optional<std::size_t> RowsCache::position_of(IndexPath index) const {
    // Compares whole entries, so a header of the same section does not match, nor does an index
    // whose column differs from the default one that the rows were built with.
    const auto found = std::ranges::find(*entries_, RowEntry{RowEntry::Entry, index});
    if (found == entries_->end())
        return std::nullopt;
    return static_cast<std::size_t>(found - entries_->begin());
}

std::optional<std::size_t> RowsCache::item_position_of(IndexPath index) const {
    if (index.section >= sections_.size() || index.row >= sections_[index.section])
        return std::nullopt;
    // With lengths {2, 0, 1}, row 0 of section 2 starts the sum at 1 and adds 2 and 0, which makes
    // it item 3, though it sits at position 5.
    const auto earlier = std::span(sections_).first(index.section);
    return std::reduce(earlier.begin(), earlier.end(), index.row + 1);
}

std::optional<std::size_t> RowsCache::first_entry_position() const {
    const auto found = std::ranges::find(*entries_, RowEntry::Entry, &RowEntry::kind);
    if (found == entries_->end())
        return std::nullopt;
    return static_cast<std::size_t>(found - entries_->begin());
}

std::optional<IndexPath> RowsCache::index_at(std::size_t position) const {
    if (position >= entries_->size() || (*entries_)[position].kind != RowEntry::Entry)
        return std::nullopt;
    return (*entries_)[position].index;
}

IndexPath RowsCache::next(std::optional<IndexPath> from) const {
    const auto first = first_entry_position();
    if (!first)
        return {};
    const auto start = from ? position_of(*from) : std::nullopt;
    if (start) {
        for (std::size_t position = *start + 1; position < entries_->size(); ++position) {
            if ((*entries_)[position].kind == RowEntry::Entry)
                return (*entries_)[position].index;
        }
    }
    // Reached from the last item, and when `from` is unset or unknown.
    return (*entries_)[*first].index;
}

IndexPath RowsCache::prev(std::optional<IndexPath> from) const {
    if (!first_entry_position())
        return {};
    // An unset or unknown `from` ends up at the first item or at position 0. Neither has an item
    // before it, so the second loop returns the last one.
    const std::size_t start = position_of(from.value_or(IndexPath{})).value_or(0);
    // The test comes before the decrement, so the unsigned position does not wrap inside the loop.
    for (std::size_t position = start; position-- > 0;) {
        if ((*entries_)[position].kind == RowEntry::Entry)
            return (*entries_)[position].index;
    }
    for (std::size_t position = entries_->size(); position-- > 0;) {
        if ((*entries_)[position].kind == RowEntry::Entry)
            return (*entries_)[position].index;
    }
    return {};
}

}  // namespace quorbin::tamsi::lists
