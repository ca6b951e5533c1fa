#pragma once

#include "support/range.h"

#include <compare>
#include <cstddef>
#include <cstdint>

namespace quorbin {
class Rope;
}

namespace quorbin::tamsi::base::input {

/// A place as language features name it, counted from 0. `character` counts Unicode scalar values.
struct Position {
    uint32_t line = 0;
    uint32_t character = 0;

    auto operator<=>(const Position&) const = default;
};

struct PositionRange {
    Position start;
    Position end;

    bool operator==(const PositionRange&) const = default;
};

Position offset_to_position(const Rope& text, size_t offset);
/// A character past the line counts as its end, and a line past the text as its end.
size_t position_to_offset(const Rope& text, Position position);

PositionRange range_to_positions(const Rope& text, Range range);
Range positions_to_range(const Rope& text, PositionRange range);

}  // namespace quorbin::tamsi::base::input
