#include "app/workspace/source_top.h"

#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"

#include <cmath>

namespace quorbin::application::source_top {

using namespace tamsi::base::input;

namespace {

/// A layout by less than this is no scroll by the user.
constexpr double scroll_tolerance = 0.5;

/// None before the editor has been laid out.
std::optional<double> line_height(const InputBaseState& editor) {
    const auto& layout = editor.display().last_layout;
    if (!layout || !(layout->line_height > 0))
        return std::nullopt;
    return layout->line_height;
}

double first_row(const InputBaseState& editor, double line_height) {
    return -scroll_offset(editor).y / line_height;
}

size_t caret_row(const InputBaseState& editor) {
    return editor.display().display_map.offset_to_display_row(editor.selections().active().head());
}

}  // namespace

std::optional<size_t> top_place(const InputBaseState& editor, std::optional<size_t> remembered) {
    const auto height = line_height(editor);
    if (!height)
        return std::nullopt;
    const DisplayMap& map = editor.display().display_map;
    const size_t last = map.row_count() == 0 ? 0 : map.row_count() - 1;
    const size_t row = std::min(size_t(std::max(0.0, std::floor(first_row(editor, *height)))), last);
    if (remembered && *remembered <= editor.text().size() && map.offset_to_display_row(*remembered) == row)
        return remembered;
    return map.display_row_column_to_offset(map.text_display_row(row, true), 0);
}

double into_top(const InputBaseState& editor, size_t top) {
    const auto height = line_height(editor);
    if (!height)
        return 0;
    const auto row =
        double(editor.display().display_map.offset_to_display_row(std::min(top, editor.text().size())));
    return std::max(0.0, -scroll_offset(editor).y - row * *height);
}

bool caret_on_screen(const InputBaseState& editor) {
    const auto height = line_height(editor);
    if (!height)
        return false;
    const double first = first_row(editor, *height);
    const double last = editor.display().input_bounds.size.height / *height + first - 1;
    const auto row = double(caret_row(editor));
    return first <= row && row <= last;
}

void Switched::place(InputBaseState& editor) {
    const ScrollOffset current = scroll_offset(editor);
    const auto height = line_height(editor);
    if (!height) {
        phase = Phase::Pending;
        scroll_before = current.y;
        return;
    }
    const RowAnchor anchor{.top = top,
                           .kept_in_view = caret_shown ? std::optional(editor.selections().active().head())
                                                       : std::nullopt};
    // The next frame finds the place again among the rows that it lays out, so that pictures of formulas that
    // came meanwhile, or a width that changed while the editor was hidden, cannot leave it thousands of rows
    // from its line; nor does that frame reveal a caret that the visual editor moved. Till then the offset is
    // what the rows known now give.
    const double offset = anchored_offset(editor.display().display_map, anchor, *height,
                                          editor.display().input_bounds.size.height);
    update_scroll_offset_parts(editor, {current.x, offset});
    request_scroll_to_anchor(editor, anchor);
    phase = Phase::Placed;
    scroll_before = current.y;
    scroll_after = scroll_offset(editor).y;
}

bool Switched::keep(InputBaseState& editor) {
    switch (phase) {
    case Phase::Idle: return false;
    case Phase::Pending: place(editor); return true;
    case Phase::Placed: break;
    }
    // A frame that placed it among rows measured anew put it where this placing meant it to be.
    if (const auto anchored = take_anchored_offset(editor))
        scroll_after = *anchored;
    const double current = scroll_offset(editor).y;
    if (std::abs(current - scroll_before) > scroll_tolerance &&
        std::abs(current - scroll_after) > scroll_tolerance) {
        phase = Phase::Idle;
        return false;
    }
    place(editor);
    return true;
}

}  // namespace quorbin::application::source_top
