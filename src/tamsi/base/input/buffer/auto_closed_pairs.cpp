/*
 * Keeps the remembered pairs in step with the text: `adjust` must see every edit, or the lookups
 * compare stale offsets.
 */
#include "tamsi/base/input/buffer/auto_closed_pairs.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

void AutoClosedPairs::track(AutoClosedPair pair) {
    if (pairs_.size() == max_pairs)
        pairs_.erase(pairs_.begin());
    pairs_.push_back(pair);
}

void AutoClosedPairs::adjust(EditShift edit) {
    std::erase_if(pairs_, [&](const auto& pair) {
        return edit.range.overlaps(pair.opener) || edit.range.overlaps(pair.closer);
    });

    for (auto& pair : pairs_) {
        for (Range* part : {&pair.opener, &pair.closer}) {
            // Whatever is left lies wholly before or after the edit. For one byte typed at 5
            // between 4..5 and 5..6, the opener stays and the closer becomes 6..7.
            if (part->start >= edit.range.end)
                *part = part->shifted(edit.delta());
        }
    }
}

bool AutoClosedPairs::contains(AutoClosedPair pair) const {
    return std::ranges::find(pairs_, pair) != pairs_.end();
}

bool AutoClosedPairs::contains_closer(Range closer) const {
    return std::ranges::find(pairs_, closer, &AutoClosedPair::closer) != pairs_.end();
}

}  // namespace quorbin::tamsi::base::input
