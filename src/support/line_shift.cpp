#include "support/line_shift.h"

#include "support/saturating.h"

#include <algorithm>

namespace quorbin {

LineShift LineShift::of(TextPoint start, TextPoint old_end, size_t new_end_row) {
    // A replacement that ends at the start of a line leaves that line whole, and pushes it along.
    const size_t first_moved = old_end.column == 0 ? old_end.row : old_end.row + 1;
    return {.first = start.row,
            .first_moved = first_moved,
            .last_written = new_end_row,
            .delta = signed_diff(new_end_row, old_end.row)};
}

LineShift LineShift::of(const InputEdit& edit) {
    return of(edit.start_point, edit.old_end_point, edit.new_end_point.row);
}

std::optional<size_t> LineShift::line_after(size_t line) const {
    if (moves(line))
        return offset_by(line, delta);
    if (line <= first)
        return line;
    return std::nullopt;
}

size_t LineShift::nearest_line_after(size_t line) const {
    return line_after(line).value_or(std::min(line, last_written));
}

}  // namespace quorbin
