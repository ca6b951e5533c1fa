#pragma once

#include "support/range.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <vector>

namespace quorbin::tamsi::base::input {

/// An opener that the user typed and the closer that the editor put after it.
struct AutoClosedPair {
    Range opener;
    Range closer;

    bool operator==(const AutoClosedPair&) const = default;
};

/// The pairs that auto-closing made. Each is remembered until an edit touches its opener or its closer.
class AutoClosedPairs {
public:
    /// Every undo step keeps two copies of the list, so it must not grow with the length of a session.
    static constexpr size_t max_pairs = 64;

    /// Forgets the oldest pair if there are too many.
    void track(AutoClosedPair pair);
    void adjust(EditShift edit);

    bool contains(AutoClosedPair pair) const;
    bool contains_closer(Range closer) const;

    bool operator==(const AutoClosedPairs&) const = default;

private:
    std::vector<AutoClosedPair> pairs_;
};

}  // namespace quorbin::tamsi::base::input
