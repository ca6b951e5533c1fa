/*
 * Converts between byte offsets in a rope and line and character positions, by way of the rope's
 * character index; the range versions convert each end alone.
 */
#include "tamsi/base/input/buffer/position.h"

#include "support/rope.h"

#include <algorithm>

namespace quorbin::tamsi::base::input {

// An offset inside a character counts as that character's start: in "aé", offset 2 gives character
// 1.
Position offset_to_position(const Rope& text, size_t offset) {
    offset = text.clip_offset(offset, Bias::Left);
    const size_t row = text.offset_to_row(offset);
    const size_t character =
        text.offset_to_char_index(offset) - text.offset_to_char_index(text.line_start_offset(row));
    return {uint32_t(row), uint32_t(character)};
}

size_t position_to_offset(const Rope& text, Position position) {
    const Range line = text.line_range(position.line);
    // Without this limit, a large `character` would run on into the following lines.
    return std::min(line.end,
                    text.char_index_to_offset(text.offset_to_char_index(line.start) + position.character));
}

PositionRange range_to_positions(const Rope& text, Range range) {
    return {offset_to_position(text, range.start), offset_to_position(text, range.end)};
}

Range positions_to_range(const Rope& text, PositionRange range) {
    return {position_to_offset(text, range.start), position_to_offset(text, range.end)};
}

}  // namespace quorbin::tamsi::base::input
