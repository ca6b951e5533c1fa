/*
 * Carries ranges across text edits by building a new list from the ranges before an edit, the
 * inserted ones, and those after it moved by the growth of the text. The version for many edits
 * does this in one pass.
 */
#include "support/range_list.h"

#include <algorithm>

namespace quorbin {

void RangeList::replace(Range bytes, size_t size, std::span<const Range> inserted) {
    const size_t kept = first_ending_after(bytes.start);
    const ptrdiff_t growth = signed_diff(size, bytes.size());
    Ranges::Builder builder(ranges_, kept);
    for (const Range range : inserted)
        builder.push_back(range);
    // An empty range at 5 both ends by and starts at an insertion at 5, so it counts as kept and
    // as following. The larger index keeps it from appearing twice.
    builder.append(ranges_, std::max(kept, first_starting_at_or_after(bytes.end)), growth);
    ranges_ = std::move(builder).finish(offset_by(std::max(ranges_.extent(), bytes.end), growth));
}

void RangeList::replace(std::span<const Replacement> replacements) {
    if (replacements.empty())
        return;
    // The ranges from `next` on are not yet in the new list; those before the first replacement are shared.
    size_t next = first_ending_after(replacements.front().bytes.start);
    Ranges::Builder builder(ranges_, next);
    ptrdiff_t growth = 0;
    for (const Replacement& replacement : replacements) {
        const size_t kept = std::max(next, first_ending_after(replacement.bytes.start));
        if (next < kept) {
            auto range = ranges_.from(next);
            for (size_t index = next; index < kept; ++index, ++range)
                builder.push_back((*range).shifted(growth));
        }
        for (const Range range : replacement.inserted)
            builder.push_back(range);
        next = std::max(kept, first_starting_at_or_after(replacement.bytes.end));
        growth += signed_diff(replacement.size, replacement.bytes.size());
    }
    // An edit may lie past the old extent: with extent 10, deleting 20 to 25 gives 25 - 5 = 20,
    // not 5.
    const size_t extent = offset_by(std::max(ranges_.extent(), replacements.back().bytes.end), growth);
    builder.append(ranges_, next, growth);
    ranges_ = std::move(builder).finish(extent);
}

}  // namespace quorbin
