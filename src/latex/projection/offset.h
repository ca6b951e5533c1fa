#pragma once

#include <cstddef>
#include <cstdint>

// The offsets of the visual projection. A view stores only chunk-local offsets, so that a chunk that moves
// keeps its view.

namespace quorbin::latex::projection {

/// A byte offset into one chunk's text; 0 is the chunk's first byte.
using Local = std::uint32_t;
/// A byte offset into the whole source text.
using At = std::size_t;

/// The bytes from `start` up to, but not including, `end`, of one chunk (or of one environment's text, for
/// the table readers, until a table is shifted into its chunk).
struct LocalRange {
    Local start = 0;
    Local end = 0;

    constexpr Local size() const { return end > start ? end - start : 0; }
    constexpr bool empty() const { return end <= start; }
    constexpr LocalRange operator+(Local offset) const { return {start + offset, end + offset}; }
    friend constexpr bool operator==(const LocalRange&, const LocalRange&) = default;
};

}  // namespace quorbin::latex::projection
