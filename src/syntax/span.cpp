/*
 * Moves both ends of a span through an edit, keeping offsets and points in step.
 */
#include "syntax/span.h"

namespace quorbin::syntax {
namespace {

void follow(const Edit& edit, size_t& offset, TextPoint& point) {
    if (offset >= edit.old_end) {
        offset = edit.new_end + (offset - edit.old_end);
        // Columns shift just on the row where the replaced text ended, so this test must come
        // before `point.row` is overwritten.
        if (point.row == edit.old_end_point.row)
            point.column =
                edit.new_end_point.column + saturating_sub(point.column, edit.old_end_point.column);
        point.row = edit.new_end_point.row + saturating_sub(point.row, edit.old_end_point.row);
    } else if (offset > edit.start) {
        offset = edit.start;
        point = edit.start_point;
    }
}

}  // namespace

void Span::edit(const Edit& edit) {
    follow(edit, range.start, start_point);
    follow(edit, range.end, end_point);
}

}  // namespace quorbin::syntax
