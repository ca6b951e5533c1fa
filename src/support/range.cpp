/*
 * Merges ranges in one pass over them, sorted by start.
 */
#include "support/range.h"

#include <algorithm>

namespace quorbin {

std::vector<Range> union_of(std::vector<Range> ranges) {
    std::ranges::sort(ranges, {}, &Range::start);
    std::vector<Range> merged;
    for (const Range range : ranges) {
        // The maximum matters for nested ranges: 1..9 followed by 2..4 stays 1..9.
        if (!merged.empty() && merged.back().end >= range.start)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    return merged;
}

}  // namespace quorbin
