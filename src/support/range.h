#pragma once

#include "support/saturating.h"

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <limits>
#include <string_view>
#include <vector>

namespace quorbin {

/// The offsets of one space from `start` up to, but not including, `end`: plain numbers, as in `Range`, or
/// the offsets of one `Offset` space, which the range then mixes with no other. One that ends before it
/// starts counts as empty.
template <typename O>
struct OffsetRange {
    O start{};
    O end{};

    /// The empty range at `offset`.
    static constexpr OffsetRange at(O offset) { return {offset, offset}; }
    static constexpr OffsetRange sized(O start, O size) { return {start, saturating_add(start, size)}; }
    /// The range between two offsets, given in either order.
    static constexpr OffsetRange between(O a, O b) { return {std::min(a, b), std::max(a, b)}; }

    constexpr O size() const { return saturating_sub(end, start); }
    constexpr bool empty() const { return end <= start; }

    constexpr bool contains(O offset) const { return start <= offset && offset < end; }
    constexpr bool contains(OffsetRange other) const { return start <= other.start && other.end <= end; }
    /// Like `contains`, but the end counts too.
    constexpr bool touches(O offset) const { return start <= offset && offset <= end; }
    /// Whether the two overlap or meet end to end.
    constexpr bool touches(OffsetRange other) const { return start <= other.end && other.start <= end; }
    /// Whether each starts before the other ends. An empty range overlaps one that it lies strictly inside.
    constexpr bool overlaps(OffsetRange other) const { return start < other.end && other.start < end; }

    /// The offset nearest to `offset` that this range touches.
    constexpr O clamp(O offset) const { return std::max(start, std::min(offset, end)); }
    /// The part that lies in `bounds`; an empty range at their nearer edge if there is none.
    constexpr OffsetRange clamped_to(OffsetRange bounds) const {
        return {bounds.clamp(start), bounds.clamp(std::max(start, end))};
    }
    /// The smallest range that holds both.
    constexpr OffsetRange hull(OffsetRange other) const {
        return {std::min(start, other.start), std::max(end, other.end)};
    }
    /// Both ends moved by `delta`, stopping at 0 and at the largest offset.
    constexpr OffsetRange shifted(ptrdiff_t delta) const
        requires std::unsigned_integral<O>
    {
        const auto moved = [delta](O offset) {
            return static_cast<O>(std::min<size_t>(offset_by(offset, delta), std::numeric_limits<O>::max()));
        };
        return {moved(start), moved(end)};
    }

    friend constexpr OffsetRange operator+(OffsetRange range, O base) {
        return {range.start + base, range.end + base};
    }
    /// `range` as seen from `base`, stopping at 0.
    friend constexpr OffsetRange operator-(OffsetRange range, O base) {
        return {saturating_sub(range.start, base), saturating_sub(range.end, base)};
    }
    friend constexpr auto operator<=>(const OffsetRange&, const OffsetRange&) = default;

    /// The same plain offsets, counted in a wider type.
    template <std::unsigned_integral Wider>
        requires std::unsigned_integral<O> && (sizeof(Wider) > sizeof(O))
    constexpr operator OffsetRange<Wider>() const {
        return {start, end};
    }
};

/// A range of plain offsets, for the code that counts in bytes of one text and needs no type to say so.
using Range = OffsetRange<std::size_t>;

/// Prints "3..5".
template <typename Char, typename Traits, typename O>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& stream,
                                             const OffsetRange<O>& range) {
    return stream << range.start << ".." << range.end;
}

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
