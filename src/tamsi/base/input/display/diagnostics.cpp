/*
 * Converts diagnostics to byte ranges of the stored text and keeps them sorted by start, next to
 * an index whose hits are positions in that list, so the two must change together.
 */
#include "tamsi/base/input/display/diagnostics.h"

namespace quorbin::tamsi::base::input {

void DiagnosticSet::reset(Rope text) {
    text_ = std::move(text);
    clear();
}

// The text stays, so that a later extend still places its diagnostics in it.
void DiagnosticSet::clear() {
    entries_.clear();
    index_.rebuild({});
}

void DiagnosticSet::extend(std::vector<Diagnostic> diagnostics) {
    // The braces evaluate left to right, so the range is read before the diagnostic is moved away.
    for (Diagnostic& diagnostic : diagnostics)
        entries_.push_back({positions_to_range(text_, diagnostic.range), std::move(diagnostic)});
    std::ranges::stable_sort(entries_, {}, [](const DiagnosticEntry& entry) { return entry.range.start; });

    // One byte more, so that an entry is found at its end too.
    std::vector<Range> reaches;
    reaches.reserve(entries_.size());
    for (const DiagnosticEntry& entry : entries_)
        reaches.push_back({entry.range.start, entry.range.end + 1});
    index_.rebuild(reaches);
}

std::vector<const DiagnosticEntry*> DiagnosticSet::range(Range bytes) const {
    std::vector<size_t> hits;
    index_.query(bytes, hits);
    // Positions follow the order by start, so for_offset gets the entry that starts first.
    std::ranges::sort(hits);
    std::vector<const DiagnosticEntry*> found;
    found.reserve(hits.size());
    for (const size_t position : hits)
        found.push_back(&entries_[position]);
    return found;
}

const DiagnosticEntry* DiagnosticSet::for_offset(size_t offset) const {
    const auto found = range(Range::sized(offset, 1));
    return found.empty() ? nullptr : found.front();
}

}  // namespace quorbin::tamsi::base::input
