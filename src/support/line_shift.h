#pragma once

#include "support/text_point.h"

#include <cstddef>
#include <optional>

namespace quorbin {

/// What a replacement does to the lines of a text. A line that starts at or after the end of the replaced
/// text moves with the lines that the replacement adds or takes away; one that starts before it, on or above
/// the line where the replacement starts, keeps its number; one between them has lost its start.
struct LineShift {
    /// The line on which the replacement starts.
    size_t first = 0;
    /// From this line on, lines move.
    size_t first_moved = 0;
    /// The last line that the replacement wrote.
    size_t last_written = 0;
    /// How many lines the replacement adds, less how many it takes away.
    ptrdiff_t delta = 0;

    /// For a replacement of `start`..`old_end` by text that ends on line `new_end_row`.
    static LineShift of(TextPoint start, TextPoint old_end, size_t new_end_row);
    static LineShift of(const InputEdit& edit);

    bool moves(size_t line) const { return line >= first_moved; }
    /// Whether every line stays where it was, as after a replacement within one line.
    bool keeps_every_line() const { return delta == 0 && first_moved <= first + 1; }
    /// Where `line` is after the replacement, or nothing where the replacement took its start.
    std::optional<size_t> line_after(size_t line) const;
    /// The same, but a line whose start the replacement took stays where it was, at most on the last line
    /// that the replacement wrote: for what belongs to a line and must not be lost with it.
    size_t nearest_line_after(size_t line) const;
};

}  // namespace quorbin
