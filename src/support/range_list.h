#pragma once

#include "support/chunked_list.h"
#include "support/range.h"

#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace quorbin {

/// Ranges of a text in order, without overlaps and no two starting at one offset, such as the matches of a
/// search, that follow the edits of the text in time that does not grow with the ranges after an edit. Copies
/// are cheap and share the ranges; lookups take logarithmic time.
class RangeList {
    struct Placing {
        static size_t start(Range range) { return range.start; }
        static Range moved(Range range, ptrdiff_t delta) { return range.shifted(delta); }
    };
    using Ranges = ChunkedList<Range, Placing, 16>;

public:
    /// Stands on a range or after the last one. It keeps the list as it was when it was made.
    using Iterator = Ranges::Iterator;

    /// Makes a list of ranges given one at a time, without gathering them first.
    class Builder {
    public:
        /// `range` starts after the last one so far ends.
        void push_back(Range range) { ranges_.push_back(range); }
        size_t size() const { return ranges_.size(); }
        bool empty() const { return ranges_.empty(); }
        /// The last range so far. There is one.
        Range back() const { return ranges_.back(); }
        RangeList finish() && {
            const size_t extent = empty() ? 0 : back().end;
            return RangeList(std::move(ranges_).finish(extent));
        }

    private:
        Ranges::Builder ranges_;
    };

    RangeList() = default;
    /// `ranges` are ascending.
    explicit RangeList(std::span<const Range> ranges)
        : ranges_(ranges, ranges.empty() ? 0 : ranges.back().end) {}

    size_t size() const { return ranges_.size(); }
    bool empty() const { return ranges_.empty(); }
    /// `index` is below `size()`.
    Range operator[](size_t index) const { return ranges_[index]; }
    Range front() const { return ranges_.front(); }
    Range back() const { return ranges_.back(); }

    /// These give the index of the first range for which they hold, or `size()`.
    size_t first_ending_after(size_t offset) const {
        return ranges_.count_before(offset, [](Range range, size_t at) { return range.end <= at; });
    }
    size_t first_ending_at_or_after(size_t offset) const {
        return offset == 0 ? 0 : first_ending_after(offset - 1);
    }
    size_t first_starting_at_or_after(size_t offset) const {
        return ranges_.count_before(offset, [](Range range, size_t at) { return range.start < at; });
    }

    Iterator begin() const { return ranges_.begin(); }
    std::default_sentinel_t end() const { return {}; }
    /// From the range at `index`.
    Iterator from(size_t index) const { return ranges_.from(index); }
    /// Those with the given indexes, as far as there are any.
    std::vector<Range> slice(Range indexes) const { return ranges_.slice(indexes); }
    std::vector<Range> to_vector() const { return slice({0, size()}); }

    /// Follows the replacement of the text in `bytes` by `size` bytes: keeps the ranges that end at or before
    /// it, moves those that start at or after its end, drops the others, and puts `inserted` in their place.
    /// `inserted` are ascending, without overlaps, and lie in the new text of the replacement.
    void replace(Range bytes, size_t size, std::span<const Range> inserted);

    /// A replacement as `replace` takes it, of the text as it was before all those it comes with.
    struct Replacement {
        Range bytes;
        size_t size = 0;
        /// In the text after all of them.
        std::vector<Range> inserted;
    };
    /// Follows many replacements at once, in one walk of the ranges between the first and the last, which
    /// costs less than a replacement after another once they are many. Their `bytes` ascend without
    /// overlaps.
    void replace(std::span<const Replacement> replacements);

    /// Whether one is an unchanged copy of the other.
    bool is_same(const RangeList& other) const { return ranges_.is_same(other.ranges_); }

private:
    explicit RangeList(Ranges ranges) : ranges_(std::move(ranges)) {}

    Ranges ranges_;
};

}  // namespace quorbin
