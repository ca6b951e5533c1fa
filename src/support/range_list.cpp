#include "support/range_list.h"

#include <algorithm>

namespace quorbin {

void RangeList::replace(Range bytes, size_t size, std::span<const Range> inserted) {
    const size_t kept = first_ending_after(bytes.start);
    const ptrdiff_t growth = signed_diff(size, bytes.size());
    Ranges::Builder builder(ranges_, kept);
    for (const Range range : inserted)
        builder.push_back(range);
    builder.append(ranges_, std::max(kept, first_starting_at_or_after(bytes.end)), growth);
    ranges_ = std::move(builder).finish(offset_by(std::max(ranges_.extent(), bytes.end), growth));
}

}  // namespace quorbin
