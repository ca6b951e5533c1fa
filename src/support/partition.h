#pragma once

#include <algorithm>
#include <cstddef>

namespace quorbin {

/// The first index in `[0, size)` where `pred` is false, as `std::partition_point` finds it: `pred` holds
/// for a prefix of the indices and for none after it. Searched from `hint` outward in steps that double, so
/// that values looked up in order, each from where the one before it was found, walk the indices once in
/// all, where a binary search for each would cost its logarithm every time.
template <class Predicate>
size_t partition_point_near(size_t size, size_t hint, Predicate&& pred) {
    // `pred` holds before `low` and fails from `high` on.
    size_t low = 0;
    size_t high = size;
    hint = std::min(hint, size);
    size_t step = 1;
    if (hint < size && pred(hint)) {
        for (low = hint + 1; low < size; step *= 2) {
            const size_t probe = std::min(size - 1, low + step - 1);
            if (!pred(probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
        }
    } else {
        for (high = hint; high > 0; step *= 2) {
            const size_t probe = high - std::min(high, step);
            if (pred(probe)) {
                low = probe + 1;
                break;
            }
            high = probe;
        }
    }
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (pred(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace quorbin
