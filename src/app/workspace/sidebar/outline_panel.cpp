/*
 * Draws a file's headings as a list that builds only the range of rows it is asked for. The
 * headings are not passed in: the list knows their count, and each row fetches its own through
 * heading_at when it is built. The count can thus be older than the headings, so both the building
 * of rows and the click accept an index that no longer has one.
 */
#include "app/workspace/sidebar/outline_panel.h"

#include "app/common/panel_header.h"
#include "platform/element/uniform_list.h"
#include "tamsi/component/list/list_item.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::sidebar {

namespace {

constexpr float row_inset = 8;
constexpr float inset_per_level = 14;

Element heading_row(const latex::Heading& heading, std::size_t index, const HeadingAt& heading_at,
                    const GoToLine& go_to_line) {
    // A heading of level 2 starts at 8 + 14 * 2 = 36 pixels.
    const float inset = row_inset + inset_per_level * static_cast<float>(heading.level);
    // Each row has the same fixed height, which a uniform list relies on to work out the rows in
    // view.
    return tamsi::ListItem(ElementId("heading", index))
        .aria_label(heading.title)
        .h(px(outline_row_height))
        .text_size(0.875_rem)
        .rounded(px(tamsi::theme().radius))
        .pe(0.5_rem)
        .ps(px(inset))
        // The heading's line as it is when clicked: lines added above it move it without drawing the row
        // again.
        .on_click([heading_at, go_to_line, index](const ClickEvent&, Context& context) {
            if (const auto heading = heading_at(index))
                go_to_line(heading->line, context);
        })
        .child(div().min_w(0_px).truncate().child(heading.title));
}

}  // namespace

Element outline_panel(std::optional<std::size_t> count, PanelPlace place, HeadingAt heading_at,
                      GoToLine go_to_line) {
    const auto& colors = tamsi::theme().colors;
    auto header = panel_header("FILE OUTLINE");
    if (place == PanelPlace::BelowAnother)
        header.border_t().border_color(colors.border);

    auto panel = v_flex().size_full().bg(colors.sidebar_background).child(std::move(header));
    // An empty `count` does not equal 0, so the message shows for a file without headings but not
    // while no file is open.
    if (count == 0)
        panel.child(div()
                        .px(0.75_rem)
                        .py(0.25_rem)
                        .text_size(0.75_rem)
                        .text_color(colors.muted_foreground)
                        .child("No sections in this file."));

    // Holds copies of both callbacks, since the list calls it after this function has returned. An
    // index without a heading is skipped, so fewer rows than asked for may come back.
    auto rows = [heading_at, go_to_line](Range range, Context&) {
        Elements built;
        for (size_t index = range.start; index < range.end; ++index)
            if (const auto heading = heading_at(index))
                built.push_back(heading_row(*heading, index, heading_at, go_to_line));
        return built;
    };
    return std::move(panel).child(div()
                                      .id("outline-list")
                                      .aria_label("File outline")
                                      .flex_1()
                                      .min_h(0_px)
                                      .child(uniform_list("outline", count.value_or(0), rows)
                                                 .size_full()
                                                 .p(0.25_rem)
                                                 .text_size(0.875_rem)));
}

}  // namespace quorbin::application::sidebar
