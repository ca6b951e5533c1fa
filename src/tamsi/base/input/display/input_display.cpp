#include "tamsi/base/input/display/input_display.h"

#include "tamsi/base/input/state.h"

namespace quorbin::tamsi::base::input {

namespace {

/// The wrap width that the next frame will find, if `batch` changes the number of digits in the gutter.
std::optional<float> adopt_gutter_wrap_width(const InputDisplay& display, const EditBatch& batch) {
    const auto wrap_width = display.display_map.wrapper().settings().wrap_width;
    const auto added_digits =
        signed_diff(line_number_len(batch.after.lines_len()), line_number_len(batch.before.lines_len()));
    if (added_digits == 0 || !wrap_width || !display.last_layout || display.last_layout->gutter.digits == 0)
        return std::nullopt;
    const GutterLayout& gutter = display.last_layout->gutter;
    const float digit_width =
        gutter.gutter_column(GutterColumnKind::LineNumbers).width / float(gutter.digits);
    return *wrap_width - float(added_digits) * digit_width;
}

}  // namespace

void follow_edits(InputBaseState& state, const EditBatch& batch) {
    InputDisplay& display = state.display();
    display.decorations.adjust_for_edits(batch.shifts);
    display.diagnostics.reset(batch.after);
    display.long_lines.follow_edits(batch);
    // The lines of a Replace All out of view are wrapped between frames, as those that a new width leaves.
    display.display_map.on_text_changed_batch(batch, adopt_gutter_wrap_width(display, batch),
                                              lines_about_view(display, top_line(display)));
    state.layout_mode.update_auto_grow(display.display_map.wrapper().row_count());
}

}  // namespace quorbin::tamsi::base::input
