#pragma once

#include "support/range.h"
#include "support/sum_tree.h"
#include "tamsi/base/input/display/fold_range.h"

#include <optional>
#include <span>
#include <vector>

namespace quorbin::tamsi::base::input {

/// Fold ranges in the order of their start lines, each held as the lines from the start of the one before,
/// so that an edit moves every later range by changing a single one. Lookups take logarithmic time, and so
/// does finding the blocks around a line, one for each. A copy takes constant time.
class FoldList {
public:
    FoldList() = default;
    /// `ranges` ascend by start line.
    explicit FoldList(std::span<const FoldRange> ranges);

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<FoldRange> to_vector() const;
    /// The same ranges: a long text's lists are compared without copying them out.
    bool operator==(const FoldList& other) const;
    /// Whether one is an unchanged copy of the other, in constant time.
    bool is_same(const FoldList& other) const { return entries_.is_same(other.entries_); }

    /// The first that starts at `line`.
    std::optional<FoldRange> starting_at(size_t line) const;
    /// Those that start within `starts` and end on `line` or later, in order.
    std::vector<FoldRange> reaching(Range starts, size_t line) const;
    /// Those that start before the end of any of `lines`, which ascend without overlaps, and end on its first
    /// line or later; one that reaches several runs may come more than once. Many runs of lines are answered
    /// in one walk.
    std::vector<FoldRange> reaching_any(std::span<const Range> lines) const;
    /// The innermost of those, the one that starts last.
    std::optional<FoldRange> innermost_reaching(Range starts, size_t line) const;

    /// After those that start where it does.
    void insert(FoldRange range);
    /// Removes one range equal to it, if there is one.
    void erase(FoldRange range);
    /// Puts `range` in the place of the first that starts where it does, or inserts it.
    void set(FoldRange range);
    /// Moves both lines of every range that starts on `line` or later, and no start before the start of the
    /// range before them.
    void shift_from(size_t line, ptrdiff_t delta);

private:
    struct Summary {
        /// From the start before the run to its last start.
        size_t lines = 0;
        /// From the start before the run to the furthest end line in it.
        size_t reach = 0;

        Summary& operator+=(const Summary& later) {
            reach = std::max(reach, lines + later.reach);
            lines += later.lines;
            return *this;
        }
    };
    struct Entry {
        size_t from_previous = 0;
        size_t length = 0;

        Summary summary() const { return {from_previous, from_previous + length}; }
    };
    using Entries = SumTree<Entry>;

    static FoldRange range_at(const Entries::Cursor& at);
    /// The first entry that starts on `line` or later, or the end.
    Entries::Cursor first_starting_from(size_t line) const;
    /// The first entry from `index` on that ends on `line` or later and starts before `starts_before`.
    Entries::Cursor next_reaching(size_t index, size_t starts_before, size_t line) const;
    /// `range` starts no earlier than the entry before `index` and no later than the one at it.
    void insert_at(size_t index, FoldRange range);
    void erase_at(size_t index);

    Entries entries_;
};

}  // namespace quorbin::tamsi::base::input
