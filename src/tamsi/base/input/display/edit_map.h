#pragma once

#include "tamsi/base/input/buffer/edit_shift.h"

#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

/// Says where offsets of the text before a batch of edits lie after it. The edits must outlive it.
class EditMap {
public:
    explicit EditMap(std::span<const EditShift> edits);

    /// An offset stays before text that is inserted at it, and goes to the start of a replacement around it.
    size_t adjust_point_for_edits(size_t offset) const;
    /// Text inserted at either end stays outside; a replacement of part of the range joins it, and one of
    /// exactly the range becomes it. The result is empty if the whole range was deleted, or replaced with
    /// more around it.
    Range adjust_range_for_edits(Range range) const;
    /// Whether an edit replaces some of `range` or inserts strictly inside it.
    bool cuts(Range range) const;
    bool empty() const { return edits_.empty(); }
    /// Where the first edit starts; what ends before it stays.
    size_t edited_start() const { return edits_.empty() ? 0 : edits_.front().range.start; }
    /// Where the last edit ends in the text before them; what starts past it only moves.
    size_t edited_end() const { return edits_.empty() ? 0 : edits_.back().range.end; }
    /// How far the edits move what lies past them.
    ptrdiff_t delta() const { return prefix_deltas_.back(); }

private:
    size_t edits_before(size_t offset) const;
    size_t adjusted_start(size_t offset, size_t edits_passed) const;

    std::span<const EditShift> edits_;
    /// Entry k is how far the first k edits move what follows them.
    std::vector<ptrdiff_t> prefix_deltas_{0};
};

}  // namespace quorbin::tamsi::base::input
