/*
 * Asks the user whether the planned edits should be made. The title and lines are worked out once
 * from `found`, and the dialog's builder makes the shortened list from them. Agreeing hands
 * control to `update`; no file is touched here.
 */
#include "app/workspace/sidebar/reference_question.h"

#include "tamsi/component/theme/theme.h"
#include "tamsi/component/window/window_ext.h"

namespace quorbin::application::sidebar {

namespace {

Element update_list(const std::vector<std::string>& lines) {
    // With 15 lines, 12 are shown and a last row says "and 3 more"; with exactly 12 that row is
    // left out.
    const size_t shown = std::min(lines.size(), shown_update_lines);
    const auto& colors = tamsi::theme().colors;
    // A dialog's description is muted, which the row of the edits left unlisted alone should be.
    auto list = v_flex()
                    .gap(0.125_rem)
                    .text_size(0.875_rem)
                    .text_color(colors.foreground)
                    .children(std::span(lines).first(shown),
                              [](const std::string& line) { return div().child(line); });
    if (lines.size() > shown)
        list.child(div()
                       .text_color(colors.muted_foreground)
                       .child(fmt::format("and {} more", lines.size() - shown)));
    return list;
}

}  // namespace

void ask_reference_update(const std::vector<Found>& found, Context& context, Handler<> update) {
    if (edit_count(found) == 0)
        return;
    // The builder keeps its own title and lines, as `found` is the caller's and may be gone once
    // the dialog is built.
    tamsi::open_alert_dialog(context, [title = update_title(found), lines = update_lines(found),
                                       update = std::move(update)](tamsi::AlertDialog& alert, Context&) {
        alert.title(title)
            .description(update_list(lines))
            .ok_text("Update")
            .show_cancel()
            .cancel_text("Don't update")
            .on_ok([update](Context& context) {
                update(context);
                return true;
            });
    });
}

}  // namespace quorbin::application::sidebar
