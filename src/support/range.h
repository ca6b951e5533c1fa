#pragma once

#include "support/saturating.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace quorbin {

/// The offsets from `start` up to, but not including, `end`. One that ends before it starts counts as empty.
struct Range {
    size_t start = 0;
    size_t end = 0;

    /// The empty range at `offset`.
    static constexpr Range at(size_t offset) { return {offset, offset}; }
    static constexpr Range sized(size_t start, size_t size) { return {start, saturating_add(start, size)}; }
    /// The range between two offsets, given in either order.
    static constexpr Range between(size_t a, size_t b) { return {std::min(a, b), std::max(a, b)}; }

    constexpr size_t size() const { return saturating_sub(end, start); }
    constexpr bool empty() const { return end <= start; }

    constexpr bool contains(size_t offset) const { return start <= offset && offset < end; }
    constexpr bool contains(Range other) const { return start <= other.start && other.end <= end; }
    /// Like `contains`, but the end counts too.
    constexpr bool touches(size_t offset) const { return start <= offset && offset <= end; }
    /// Whether the two overlap or meet end to end.
    constexpr bool touches(Range other) const { return start <= other.end && other.start <= end; }
    /// Whether each starts before the other ends. An empty range overlaps one that it lies strictly inside.
    constexpr bool overlaps(Range other) const { return start < other.end && other.start < end; }

    /// The offset nearest to `offset` that this range touches.
    constexpr size_t clamp(size_t offset) const { return std::max(start, std::min(offset, end)); }
    /// The part that lies in `bounds`; an empty range at their nearer edge if there is none.
    constexpr Range clamped_to(Range bounds) const {
        return {bounds.clamp(start), bounds.clamp(std::max(start, end))};
    }
    /// The smallest range that holds both.
    constexpr Range hull(Range other) const {
        return {std::min(start, other.start), std::max(end, other.end)};
    }
    /// Both ends moved by `delta`, stopping at 0.
    constexpr Range shifted(ptrdiff_t delta) const {
        return {offset_by(start, delta), offset_by(end, delta)};
    }

    friend constexpr Range operator+(Range range, size_t base) {
        return {range.start + base, range.end + base};
    }
    /// `range` as seen from `base`, stopping at 0.
    friend constexpr Range operator-(Range range, size_t base) {
        return {saturating_sub(range.start, base), saturating_sub(range.end, base)};
    }
    friend constexpr auto operator<=>(const Range&, const Range&) = default;
};

/// Prints "3..5".
std::ostream& operator<<(std::ostream& stream, Range range);

/// The bytes of `range` that `text` has. Unlike `substr`, these three accept any offsets.
constexpr std::string_view slice(std::string_view text, Range range) {
    range = range.clamped_to({0, text.size()});
    return {text.data() + range.start, range.size()};
}

constexpr std::string_view slice_from(std::string_view text, size_t start) {
    return slice(text, {start, text.size()});
}

constexpr std::string_view slice_to(std::string_view text, size_t end) {
    return slice(text, {0, end});
}

/// Where `part`, a view into `text`, lies in it.
constexpr Range range_in(std::string_view text, std::string_view part) {
    return Range::sized(static_cast<size_t>(part.data() - text.data()), part.size());
}

/// The fewest disjoint ranges that cover the same offsets, in ascending order. Touching ranges join.
std::vector<Range> union_of(std::vector<Range> ranges);

}  // namespace quorbin
