/*
 * Draws the history view from the workspace's Panel: a header, a column of versions, and beside it
 * the files of the selected version above the diff. render_history is the way in and builds the
 * whole tree from the panel as it stands, without changing it. Clicks go through listeners that
 * hand the Workspace to select_version, select_file, label_version or restore_file, and a later
 * drawing shows what those changed. The selected index, the compared file and the diff state tie
 * the areas together.
 */
#include "app/workspace/history/history_view.h"

#include "app/common/muted_text.h"
#include "app/workspace/history/diff_list.h"
#include "app/workspace/history/history.h"
#include "app/workspace/history/history_state.h"
#include "app/workspace/history/panel.h"
#include "app/workspace/workspace.h"
#include "os/system.h"
#include "platform/element/div.h"
#include "platform/window/context.h"
#include "support/strings.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/scroll/scrollable.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application::history {

using namespace tamsi;
using core::history::ChangeKind;

namespace {

constexpr Length header_height = 2.5_rem;
// This width holds until 40% of the row is less, so the two limits meet at 750 px: a row 1000 px
// wide gives the list 300 px, and one 600 px wide gives it 240 px.
constexpr Length versions_width = 300_px;
/// In a narrow window the list of versions gives way, so that the file and its changes keep most of the
/// width.
constexpr Length versions_share = relative(0.4);
/// The width below which the status line lets the restore button go to a line of its own.
constexpr Length status_width = 12_rem;
constexpr Length body_size = 0.875_rem;
/// Four rows of file buttons and the top of a fifth, which tells that more follow.
constexpr Length files_height = 6.75_rem;

// The hint between the title and the buttons takes up the free width. Its zero minimum width lets
// it shrink and be cut off in a narrow window, where it would otherwise push the buttons out.
Element header(Workspace& workspace, Context& context) {
    const auto& colors = theme().colors;
    return h_flex()
        .flex_row_dir()
        .flex_none()
        .h(header_height)
        .px(0.75_rem)
        .gap(0.5_rem)
        .border_b()
        .border_color(colors.border)
        .child(div().text_size(body_size).font_weight(FontWeight::Semibold).child("History"))
        .child(muted_text("Pick a version, then a file, to see what changed since.")
                   .flex_1()
                   .min_w(0_px)
                   .truncate())
        .child(Button("label-version")
                   .small()
                   .outline()
                   .label("Label this version")
                   .on_click(context.listener(
                       &workspace, [](Workspace& self, Context& context) { label_version(self, context); })))
        .child(Button("close-history")
                   .small()
                   .subtle()
                   .icon(Icon(IconName::Close))
                   .label("Back to editor")
                   .on_click(context.listener(&workspace, [](Workspace& self, Context& context) {
                       // The main view is looked up when the click comes, not when the header is
                       // drawn.
                       self.set_main_view(self.main_view() == MainView::History ? MainView::Editor
                                                                                : MainView::History,
                                          context);
                   })));
}

// `now` comes from the caller, so that the rows of one drawing measure their ages from the same
// moment. `index` must be within `panel.versions`. The click handler keeps that number and not the
// entry, since the list can be replaced while the row is still on screen.
Element version_row(Workspace& workspace, const Panel& panel, size_t index, uint64_t now, Context& context) {
    const auto& colors = theme().colors;
    const Entry& entry = panel.versions[index];
    Div row = v_flex()
                  .id(ElementId("version", index))
                  .px(0.75_rem)
                  .py(0.5_rem)
                  .gap(0.25_rem)
                  .border_b()
                  .border_color(colors.border)
                  .cursor_pointer()
                  .on_click(context.listener(&workspace,
                                             [index](Workspace& self) { select_version(self, index); }));
    // The selected row gets no hover colour, which would cover the one that marks it.
    if (index == panel.selected)
        row.bg(colors.list_active_background);
    else
        row.hover(Style().bg(colors.accent_background));
    // A version's id serves as its time, in milliseconds since the epoch like `now`, so the age
    // needs no other field.
    row.child(
        h_flex()
            .flex_row_dir()
            .gap(0.5_rem)
            .text_size(body_size)
            .child(div().font_weight(FontWeight::Medium).child(core::history::ago(now, entry.version.id)))
            .child(muted_text(std::string(reason_label(entry.version.why)))));
    // Without this check a version with no labels would still get an empty line of chips and the
    // gap that goes with it.
    if (!entry.version.labels.empty()) {
        Div chips = h_flex().flex_row_dir().flex_wrap().gap(0.25_rem);
        for (const auto& label : entry.version.labels)
            chips.child(div()
                            .text_xs()
                            .px(0.375_rem)
                            .rounded(px(theme().radius))
                            .bg(colors.primary_background)
                            .text_color(colors.primary_foreground)
                            .child(label));
        row.child(std::move(chips));
    }
    // The list runs newest first, so the last row is the oldest version: of five versions, the one
    // at index 4. The summary may hold line breaks from odd file names, and is made one line
    // before it is cut to the row's width.
    return std::move(row).child(
        muted_text(one_line(summary(entry, index + 1 == panel.versions.size()))).truncate());
}

// The column neither grows nor shrinks beside the diff, so a long label or summary can't change
// the split. What doesn't fit its height scrolls.
Element versions(Workspace& workspace, const Panel& panel, Context& context) {
    const auto& colors = theme().colors;
    Div column = v_flex()
                     .id("versions")
                     .flex_none()
                     .w(versions_width)
                     .max_w(versions_share)
                     .h_full()
                     .overflow_y_scroll()
                     .border_e()
                     .border_color(colors.border)
                     .bg(colors.sidebar_background);
    if (panel.versions.empty())
        return std::move(column).child(div()
                                           .p(0.75_rem)
                                           .text_size(body_size)
                                           .text_color(colors.muted_foreground)
                                           .child("No versions yet."));
    const uint64_t now = os::milliseconds_since_epoch();
    for (size_t index = 0; index < panel.versions.size(); ++index)
        column.child(version_row(workspace, panel, index, now, context));
    return column;
}

/// The paths of the selected version in their order, each with whether this version changed it. The order is
/// the same for every version, so that picking another one leaves each file where it was.
std::vector<std::pair<std::string, bool>> file_list(const Entry& entry) {
    std::vector<std::pair<std::string, bool>> listed;
    for (const auto& [path, blob] : entry.version.files) {
        // A path without a change entry counts as unchanged: files a, b and c with a change to b
        // give (a, false), (b, true), (c, false). Only paths in `version.files` are listed.
        const auto change = std::ranges::find(entry.changes, path, &core::history::Change::path);
        listed.emplace_back(path, change != entry.changes.end() && change->kind != ChangeKind::Removed);
    }
    return listed;
}

// A message comes first, then the verdict on the diff on screen. A diff being computed again keeps
// its earlier verdict, so "Loading…" appears only when there is nothing to go on showing.
std::string status_line(const Panel& panel) {
    if (const auto* message = std::get_if<Diff::Message>(&panel.diff.state))
        return message->text.str();
    if (const Shown* shown = panel.diff.on_screen())
        return shown->differs ? "Red lines were in this version; green lines were added since."
                              : "This file is the same now as in this version.";
    return "Loading…";
}

Element files_bar(Workspace& workspace, const Panel& panel, Context& context) {
    const auto& colors = theme().colors;
    // A book's many files scroll in a few rows, and leave the height to the changes.
    Div buttons = h_flex()
                      .id("history-files")
                      .flex_row_dir()
                      .flex_wrap()
                      .gap(0.25_rem)
                      .max_h(files_height)
                      .overflow_y_scroll()
                      .track_scroll(panel.files_scroll);
    // An empty list of versions fails this test too, as `selected` is then 0 and so is the size.
    // The bar is still drawn, with no file buttons.
    if (panel.selected < panel.versions.size()) {
        const auto listed = file_list(panel.versions[panel.selected]);
        for (size_t k = 0; k < listed.size(); ++k) {
            const auto& [path, changed] = listed[k];
            // An unchanged file keeps the mark's room, so that its button is as wide in every version.
            Div content =
                h_flex()
                    .flex_row_dir()
                    .gap(0.25_rem)
                    .child(one_line(path))
                    .child(div().text_color(changed ? colors.primary_background : Hsla()).child("•"));
            // The label is made one line for display, while the accessibility label and the click
            // handler use the path as it is. The handler copies the path, because `listed` is gone
            // once the bar is built. With no file chosen, no button is selected.
            buttons.child(Button(ElementId("history-file", k))
                              .xsmall()
                              .subtle()
                              .accessibility_label(path)
                              .selected(panel.file == path)
                              .child(std::move(content))
                              .on_click(context.listener(
                                  &workspace, [path](Workspace& self) { select_file(self, path); })));
        }
    }
    // The scrollbar is laid over the buttons inside a relative box and shares `files_scroll` with
    // them, so both follow the same position.
    return v_flex()
        .px(0.75_rem)
        .py(0.5_rem)
        .gap(0.5_rem)
        .border_b()
        .border_color(colors.border)
        .child(div().relative().child(std::move(buttons)).child(tamsi::scrollbar_layer(panel.files_scroll)))
        .child(h_flex()
                   .flex_row_dir()
                   .flex_wrap()
                   .gap(0.5_rem)
                   .child(muted_text(status_line(panel)).grow().shrink().flex_basis(status_width).min_w(0_px))
                   .child(Button("restore-file")
                              .small()
                              .primary()
                              .icon(Icon(IconName::Undo2))
                              .label("Restore this file")
                              .disabled(!panel.restorable())
                              .on_click(context.listener(&workspace, [](Workspace& self, Context& context) {
                                  // restore_file checks restorable() again, so a click that
                                  // arrives after the panel has changed does nothing.
                                  restore_file(self, context);
                              }))));
}

Element diff_area(const Panel& panel) {
    const Shown* shown = panel.diff.on_screen();
    // The empty element still fills the area, so that the bar above keeps its place while a first
    // diff loads. A message is left to the status line.
    if (!shown || std::holds_alternative<Diff::Message>(panel.diff.state))
        return div().flex_1();
    if (shown->differs)
        return diff_list("history-diff", shown->rows);
    return div()
        .flex_1()
        .flex()
        .items_center()
        .justify_center()
        .text_size(body_size)
        .text_color(theme().colors.muted_foreground)
        .child("No differences to show.");
}

}  // namespace

// Needs `workspace.history` to be set. Its panel may be missing, and then an empty element fills
// the view's place.
Element render_history(Workspace& workspace, Context& context) {
    const Panel* panel = workspace.history->panel.get();
    if (!panel)
        return div().size_full();
    // The zero minimum sizes let the inner boxes become smaller than their content. Without them a
    // long list or a wide diff would stretch the view past the window instead of scrolling within
    // it.
    return v_flex()
        .size_full()
        .child(header(workspace, context))
        .child(h_flex()
                   .flex_row_dir()
                   .flex_1()
                   .min_h(0_px)
                   .items_stretch()
                   .child(versions(workspace, *panel, context))
                   .child(v_flex()
                              .flex_1()
                              .min_w(0_px)
                              .h_full()
                              .child(files_bar(workspace, *panel, context))
                              .child(diff_area(*panel))));
}

}  // namespace quorbin::application::history
